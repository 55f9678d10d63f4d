/*
 * Paints one row of kCells as four filled rectangles. Timing, frame and visibility belong to
 * m_animation: the setters pass their values on to it, and the constructor hands it a lambda that
 * runs Slot_tmrBusy_Animate, which steps it.
 */
#include "talBusy.h"

#include <QPainter>

namespace {
constexpr int kFrames = 7;

enum Cell { I, D, B };
// Colour of the top-left, top-right, bottom-left and bottom-right quadrant
// by frame: I idle grey, D dark green, B bright green.
constexpr Cell kCells[kFrames][4] = {
    {I, I, I, I}, {D, I, I, I}, {B, D, I, I}, {D, B, D, I},
    {I, D, B, D}, {I, I, D, B}, {D, I, I, D},
};
}

talBusy::talBusy(QWidget* parent)
    : QWidget(parent)
    , m_animation(this, [this] { Slot_tmrBusy_Animate(); }, 250, kFrames)
{
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::NoRole);
}

void talBusy::setInterval(int milliseconds) { m_animation.setInterval(milliseconds); }
void talBusy::setIdleVisible(bool visible) { m_animation.setIdleVisible(visible); }
void talBusy::setIsBusy(bool busy) { m_animation.setIsBusy(busy); }
void talBusy::Slot_tmrBusy_Animate() { m_animation.step(); }

void talBusy::paintEvent(QPaintEvent*)
{
    if (m_animation.isHidden())
        return;
    // At a width of 11, w2 is 5: the columns cover pixels 0 to 3 and 5 to 8, leaving 4 as the gap.
    const int w2 = width() / 2;
    const int h2 = height() / 2;
    // A one-pixel gap separates the quadrants.
    const QRect quadrants[4] = {
        QRect(0, 0, w2 - 1, h2 - 1),
        QRect(w2, 0, w2 - 1, h2 - 1),
        QRect(0, h2, w2 - 1, h2 - 1),
        QRect(w2, h2, w2 - 1, h2 - 1),
    };
    // Row 0 is all grey, so an idle indicator uses it whatever frame the animation stopped at.
    const int frame = m_animation.isBusy() ? m_animation.frame() : 0;
    QPainter painter(this);
    for (int q = 0; q < 4; ++q) {
        const Cell cell = kCells[frame][q];
        painter.fillRect(quadrants[q], cell == I ? m_idleColour : cell == D ? m_darkColour : m_brightColour);
    }
}
