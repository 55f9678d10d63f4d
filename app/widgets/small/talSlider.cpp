/*
 * Moves the handle under a left press outside it, then lets QSlider handle the same press, which
 * now lands on the handle and starts a drag.
 */
#include "talSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

talSlider::talSlider(QWidget* parent)
    : QSlider(parent)
{
}

void talSlider::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (event->button() == Qt::LeftButton && !handle.contains(event->pos())) {
        // Put the handle's centre under the pointer, within the ends.
        double half, pos, span;
        if (orientation() == Qt::Horizontal) {
            half = handle.width() * 0.5;
            pos = event->x();
            span = width();
        } else {
            half = handle.height() * 0.5 + 0.5;
            // Vertical positions count from the bottom, since y grows downwards.
            pos = height() - event->y();
            span = height();
        }
        if (half > pos)
            pos = std::trunc(half);
        if (pos > span - half)
            pos = std::trunc(span - half);
        const double travel = span - 2 * half;
        // A handle as long as the slider leaves no travel to jump along.
        if (travel > 0) {
            const double range = double(maximum()) - double(minimum());
            // Horizontal, 200 wide, handle 20, range 0 to 100, pressed at 55: (55 - 10) / 180 *
            // 100 gives 25; inverted, 100 + 0 - 25 is 75.
            int value = int(minimum() + (pos - half) / travel * range);
            if (invertedAppearance())
                value = maximum() + minimum() - value;
            setValue(value);
        }
    }
    QSlider::mousePressEvent(event);
}

void talSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested before QSlider's handler, which ends the drag and clears the down state.
    if (isSliderDown())
        emit clicked(value());
    QSlider::mouseReleaseEvent(event);
}
