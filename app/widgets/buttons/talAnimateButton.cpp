#include "talAnimateButton.h"

#include <QPainter>
#include <QStyleOption>
#include <QTimer>

namespace {
constexpr int kLastFrame = 10;
// One frame turns the arc by 36 degrees clockwise, in sixteenths of a degree.
constexpr int kFrameAngle = -576;
constexpr int kArcSpan = -4320;
}

talAnimateButton::talAnimateButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_timer(new QTimer(this))
{
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::NoRole);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(Slot_tmrBusy_Animate()));
}

void talAnimateButton::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    update();
}

void talAnimateButton::setIdleVisible(bool visible)
{
    m_idleVisible = visible;
    update();
}

void talAnimateButton::setIsBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    m_frame = 0;
    update();
    if (busy)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

void talAnimateButton::Slot_tmrBusy_Animate()
{
    m_frame = m_frame >= kLastFrame ? 0 : m_frame + 1;
    update();
}

void talAnimateButton::paintEvent(QPaintEvent*)
{
    if (!m_idleVisible && !m_isBusy)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2));
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRect r = rect();
    const QRect indicator(r.x() + 10, r.y() + 5, 25, 25);
    const bool running = m_timer->isActive();
    if (!running) {
        painter.fillRect(r, indicatorColor);
        painter.drawPixmap(indicator, idleImage);
    } else {
        painter.setPen(QPen(indicatorColor, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawArc(indicator, kFrameAngle * m_frame, kArcSpan);
        painter.drawPixmap(indicator, m_busyImage);
    }
    if (!text().isEmpty()) {
        painter.setPen(running ? Qt::white : Qt::black);
        painter.drawText(QPoint(indicator.x() + indicator.width() + 5, indicator.height()), text());
    }
}
