/*
 * Paints a button whose whole look follows the state held in m_animation. The setters hand their
 * values to that object, and it gets a callback that leads through the slot back to its own
 * step(). paintEvent then asks it whether to paint at all, whether the animation runs and which
 * frame is due.
 */
#include "talAnimateButton.h"

#include <QPainter>
#include <QStyleOption>

namespace {
constexpr int kFrames = 11;
// One frame turns the arc by 36 degrees clockwise, in sixteenths of a degree.
constexpr int kFrameAngle = -576;
// -4320 / 16 is 270 degrees clockwise, so a quarter of the circle stays open and the turning can
// be seen.
constexpr int kArcSpan = -4320;
}

talAnimateButton::talAnimateButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(this, [this] { Slot_tmrBusy_Animate(); }, 200, kFrames)
{
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::NoRole);
}

void talAnimateButton::setInterval(int milliseconds) { m_animation.setInterval(milliseconds); }
void talAnimateButton::setIdleVisible(bool visible) { m_animation.setIdleVisible(visible); }
void talAnimateButton::setIsBusy(bool busy) { m_animation.setIsBusy(busy); }
void talAnimateButton::Slot_tmrBusy_Animate() { m_animation.step(); }

void talAnimateButton::paintEvent(QPaintEvent*)
{
    if (m_animation.isHidden())
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2));
    QStyleOption option;
    option.initFrom(this);
    // A self-painted widget has to draw this itself, or the background and border of a style sheet
    // would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRect r = rect();
    const QRect indicator(r.x() + 10, r.y() + 5, 25, 25);
    const bool running = m_animation.isRunning();
    if (!running) {
        painter.fillRect(r, indicatorColor);
        painter.drawPixmap(indicator, idleImage);
    } else {
        painter.setPen(QPen(indicatorColor, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Frame 3 gives 3 * -576 = -1728, so the arc starts 108 degrees clockwise from three
        // o'clock.
        painter.drawArc(indicator, kFrameAngle * m_animation.frame(), kArcSpan);
        painter.drawPixmap(indicator, m_busyImage);
    }
    if (!text().isEmpty()) {
        painter.setPen(running ? Qt::white : Qt::black);
        // The point is the left end of the text's baseline: x is 10 + 25 + 5 = 40 and y is 25,
        // whatever the height of the button.
        painter.drawText(QPoint(indicator.x() + indicator.width() + 5, indicator.height()), text());
    }
}
