// Which processor a pool's thread runs on when it is woken next.
//
// After an idle spell the scheduler wakes threads onto the few processors
// still awake: twelve workers woken one after the other then share eight
// processors while the others stay idle, and a worker stacked behind another
// starts only when that one has finished. A dispatcher that wakes a pool
// steers each thread to a processor of its own just before waking it; the
// thread lifts the restriction as soon as it runs, so that the scheduler may
// still move it wherever the load of the moment asks, and goes back there
// before it sleeps again, so that the next dispatch need not steer it.
#pragma once
#include <atomic>
#include <vector>

namespace zh::platform {

class WakeProcessor {
public:
    WakeProcessor() = default;
    WakeProcessor(const WakeProcessor&) = delete;
    WakeProcessor& operator=(const WakeProcessor&) = delete;

    // Called by the thread itself: the thread to steer, and the processors
    // it may run on now (the ones it goes back to on release).
    void captureCurrentThread();
    // Processors the thread may run on (0 before the capture).
    int processors() const { return static_cast<int>(m_processors.size()); }
    // The k-th (counted from 0) of the thread's processors after the one the
    // calling thread runs on, that one skipped: threads 0, 1, ... of a pool
    // get processors of their own beside their waker's. -1 with fewer than
    // two processors.
    int processorAfterCaller(int k) const;
    // Called by the dispatcher before it wakes the thread: the thread runs on
    // that processor (a number processorAfterCaller gave) until it releases.
    // False when the system refused (the thread stays where it may run).
    bool steerTo(int processor);
    // Called by the thread once woken: any of its processors again. Does
    // nothing when it was not steered.
    void release();
    // The processor the thread was last steered to and has not released, or -1.
    int steered() const { return m_steered.load(); }
    // Called by the thread before it sleeps again: steered back to where it
    // was woken last, so that waking it there next time costs its waker
    // nothing. False when it was never steered or the system refused.
    bool settleWhereWoken();

private:
    long m_thread = 0;
    std::vector<int> m_processors;
    std::atomic<int> m_steered{-1};
    int m_woken = -1; // where the last release found the thread steered to
};

} // namespace zh::platform
