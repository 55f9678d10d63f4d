#pragma once
// The busy state shared by the program's animated indicators: a frame count
// stepped by a repeating timer that runs only while busy, and the flag that
// hides the idle look. Every change repaints the owner.

#include <functional>

class QTimer;
class QWidget;

class BusyAnimation
{
public:
    // The timer is a child of the owner; its timeout calls onStep (the
    // owner's own step slot, which calls step()).
    BusyAnimation(QWidget* owner, std::function<void()> onStep, int interval, int frames);

    int interval() const { return m_interval; }
    int frame() const { return m_frame; }
    bool idleVisible() const { return m_idleVisible; }
    bool isBusy() const { return m_isBusy; }
    bool isRunning() const;
    // Neither busy nor shown when idle: the owner draws nothing.
    bool isHidden() const { return !m_idleVisible && !m_isBusy; }

    // A running timer keeps its period until the next start.
    void setInterval(int milliseconds);
    void setIdleVisible(bool visible);
    // A change starts from frame 0 and starts or stops the timer with the
    // current interval; the same value again changes nothing.
    void setIsBusy(bool busy);
    // The next frame, back to 0 after the last.
    void step();

private:
    QWidget* m_owner;
    QTimer* m_timer;
    int m_interval;
    int m_frames;
    int m_frame = 0;
    bool m_idleVisible = true;
    bool m_isBusy = false;
};
