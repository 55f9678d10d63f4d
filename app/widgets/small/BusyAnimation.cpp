/*
 * Counts animation frames on a timer while busy and asks the owner widget to repaint on each
 * change.
 */
#include "BusyAnimation.h"

#include <QTimer>
#include <QWidget>

BusyAnimation::BusyAnimation(QWidget* owner, std::function<void()> onStep, int interval, int frames)
    : m_owner(owner)
    , m_timer(new QTimer(owner))
    , m_interval(interval)
    , m_frames(frames)
{
    // With the owner as context, the callback is not called once the owner is destroyed.
    QObject::connect(m_timer, &QTimer::timeout, owner, std::move(onStep));
}

bool BusyAnimation::isRunning() const
{
    return m_timer->isActive();
}

void BusyAnimation::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    m_owner->update();
}

void BusyAnimation::setIdleVisible(bool visible)
{
    m_idleVisible = visible;
    m_owner->update();
}

void BusyAnimation::setIsBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    m_frame = 0;
    m_owner->update();
    if (busy)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

void BusyAnimation::step()
{
    // With 8 frames the count runs from 0 to 7, then (7 + 1) % 8 gives 0.
    m_frame = (m_frame + 1) % m_frames;
    m_owner->update();
}
