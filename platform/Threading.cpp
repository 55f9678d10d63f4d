/*
 * Blocks threads until events or semaphores are signalled, and wakes them again. A wait goes
 * through waitAny or waitAll, which test the objects under one process-wide lock, put one shared
 * Waiter on the objects' lists, sleep on it and test again after each wake-up. A signalling call
 * changes its object and copies that list under the lock, then notifies the copies. A wake-up is
 * thus only a hint to look again: the signal itself is taken under the lock, by whichever thread
 * gets there first. Thread wraps std::thread so that it is joined before it is reused or
 * destroyed.
 */
#include "Threading.h"

#include <algorithm>
#include <chrono>

namespace zh::platform {

namespace {
// One lock guards the state of every waitable object; waits on several
// objects then need no lock ordering. It is held only to change or test
// that state: a signal wakes its waiters after letting it go, so that a
// woken thread does not at once block on the lock the signalling thread
// still holds (and the signaller pays for one wake-up, not two).
std::mutex& waitLock()
{
    // Built on first use, so a waitable object used while other globals are still being
    // constructed finds the lock ready.
    static std::mutex m;
    return m;
}
} // namespace

Waitable::~Waitable() = default;

void Waitable::wake(const Waiters& waiters)
{
    // A Waiter belongs to a single waitAny or waitAll call, so each entry wakes at most one
    // thread. Threads that then find the signal already taken go back to sleep.
    for (const auto& w : waiters)
        w->cv.notify_all();
}

namespace {

void removeWaiter(std::vector<std::shared_ptr<detail::Waiter>>& waiters, const detail::Waiter* waiter)
{
    // Removes one entry at most. waitAny adds its waiter once per occurrence of an object and
    // calls this once per occurrence, so a list that names an object twice still comes out even.
    auto it = std::find_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.get() == waiter; });
    if (it != waiters.end())
        waiters.erase(it);
}

} // namespace

int waitAny(const std::vector<Waitable*>& objects, int64_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(waitLock());
    // Fixed once, before the loop, so that wake-ups without a signal to take do not lengthen the
    // total wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
    std::shared_ptr<detail::Waiter> waiter; // made once the wait has to sleep
    bool registered = false;
    int result = kWaitTimeout;
    for (;;) {
        // Null entries are skipped but keep their place: with {null, event} a signalled event
        // gives 1.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] && objects[i]->tryAcquireLocked()) {
                result = static_cast<int>(i);
                break;
            }
        }
        // A time-out of 0 is a plain poll: one pass, with no waiter made or registered.
        if (result != kWaitTimeout || timeoutMs == 0)
            break;
        // The lock has been held since the failed test and the wait lets it go atomically, so no
        // signal can slip in between the test and the sleep.
        if (!registered) {
            waiter = std::make_shared<detail::Waiter>();
            for (auto* o : objects)
                if (o)
                    o->m_waiters.push_back(waiter);
            registered = true;
        }
        if (timeoutMs < 0) {
            waiter->cv.wait(lock);
        } else if (waiter->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A signal may have come between the deadline and getting the lock back; this last
            // test takes it instead of reporting a time-out.
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i] && objects[i]->tryAcquireLocked()) {
                    result = static_cast<int>(i);
                    break;
                }
            }
            break;
        }
    }
    if (registered) {
        for (auto* o : objects)
            if (o)
                removeWaiter(o->m_waiters, waiter.get());
    }
    return result;
}

namespace {

// The objects to wait for, each once.
std::vector<Waitable*> distinct(const std::vector<Waitable*>& objects)
{
    // A semaphore listed twice must be counted down by one, not two, and a waiter registered with
    // it once.
    std::vector<Waitable*> out;
    for (auto* o : objects)
        if (o && std::find(out.begin(), out.end(), o) == out.end())
            out.push_back(o);
    return out;
}

} // namespace

bool waitAll(const std::vector<Waitable*>& objects, int64_t timeoutMs)
{
    const std::vector<Waitable*> set = distinct(objects);
    std::unique_lock<std::mutex> lock(waitLock());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
    // Only looks, so a wait that finds some of the objects signalled leaves those signals to other
    // threads.
    auto allSignalled = [&] {
        return std::all_of(set.begin(), set.end(), [](Waitable* o) { return o->signalledLocked(); });
    };
    std::shared_ptr<detail::Waiter> waiter; // made once the wait has to sleep
    bool registered = false;
    bool done = allSignalled();
    while (!done && timeoutMs != 0) {
        if (!registered) {
            waiter = std::make_shared<detail::Waiter>();
            for (auto* o : set)
                o->m_waiters.push_back(waiter);
            registered = true;
        }
        if (timeoutMs < 0) {
            waiter->cv.wait(lock);
        } else if (waiter->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            done = allSignalled();
            break;
        }
        done = allSignalled();
    }
    if (registered) {
        for (auto* o : set)
            removeWaiter(o->m_waiters, waiter.get());
    }
    // The lock has been held since allSignalled() was true, so each of these calls succeeds and
    // its result need not be looked at.
    if (done)
        for (auto* o : set)
            o->tryAcquireLocked();
    return done;
}

void AutoResetEvent::set()
{
    Waiters waiters;
    {
        std::lock_guard<std::mutex> lock(waitLock());
        // A flag, not a count: two calls before a wait release one waiter.
        m_set = true;
        waiters = waitersLocked();
    }
    wake(waiters);
}

void AutoResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(waitLock());
    m_set = false;
}

bool AutoResetEvent::wait(int64_t timeoutMs) { return waitAny({this}, timeoutMs) == 0; }

bool AutoResetEvent::tryAcquireLocked()
{
    if (!m_set)
        return false;
    m_set = false;
    return true;
}

void ManualResetEvent::set()
{
    Waiters waiters;
    {
        std::lock_guard<std::mutex> lock(waitLock());
        // The flag has to stay set until the woken threads have tested it again; a reset() that
        // gets the lock before them leaves them waiting.
        m_set = true;
        waiters = waitersLocked();
    }
    wake(waiters);
}

void ManualResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(waitLock());
    m_set = false;
}

bool ManualResetEvent::isSet() const
{
    std::lock_guard<std::mutex> lock(waitLock());
    return m_set;
}

bool ManualResetEvent::wait(int64_t timeoutMs) { return waitAny({this}, timeoutMs) == 0; }

bool AutoResetEvent::signalledLocked() const { return m_set; }

bool ManualResetEvent::tryAcquireLocked() { return m_set; }

bool ManualResetEvent::signalledLocked() const { return m_set; }

bool Semaphore::release(long count)
{
    Waiters waiters;
    {
        std::lock_guard<std::mutex> lock(waitLock());
        // All or nothing: with a count of 3 and a maximum of 4, release(2) adds nothing.
        if (count <= 0 || m_count + count > m_max)
            return false;
        m_count += count;
        waiters = waitersLocked();
    }
    wake(waiters);
    return true;
}

bool Semaphore::wait(int64_t timeoutMs) { return waitAny({this}, timeoutMs) == 0; }

long Semaphore::count() const
{
    std::lock_guard<std::mutex> lock(waitLock());
    return m_count;
}

bool Semaphore::signalledLocked() const { return m_count > 0; }

bool Semaphore::tryAcquireLocked()
{
    if (m_count <= 0)
        return false;
    --m_count;
    return true;
}

void Thread::start(std::function<void()> body)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous body has
    // to finish first.
    join();
    m_thread = std::thread(std::move(body));
}

void Thread::join()
{
    // A thread cannot join itself, so a call from within the body returns without waiting.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace zh::platform
