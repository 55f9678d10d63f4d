// Threads and the waitable objects the libraries synchronise with: auto-reset
// events, manual-reset events and counting semaphores, with waits on one or
// several objects and time-outs, as the libraries' designs expect of them.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zh::platform {

constexpr int64_t kInfinite = -1;
constexpr int kWaitTimeout = -1;

namespace detail {
// One thread waiting in waitAny or waitAll, woken through its own condition;
// shared so that a signal can wake it after the wait lock is let go, even
// when the wait has ended meanwhile.
struct Waiter {
    std::condition_variable cv;
};
} // namespace detail

class Waitable {
public:
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable();

protected:
    Waitable() = default;
    using Waiters = std::vector<std::shared_ptr<detail::Waiter>>;
    // Called with the wait lock held: the waiters to wake once it is let go.
    Waiters waitersLocked() const { return m_waiters; }
    static void wake(const Waiters& waiters);
    // Called with the wait lock held: true when signalled; consumes the
    // signal (auto-reset, semaphore count) when it is.
    virtual bool tryAcquireLocked() = 0;
    // Called with the wait lock held: true when signalled; consumes nothing.
    virtual bool signalledLocked() const = 0;

private:
    friend int waitAny(const std::vector<Waitable*>& objects, int64_t timeoutMs);
    friend bool waitAll(const std::vector<Waitable*>& objects, int64_t timeoutMs);
    Waiters m_waiters;
};

// Signalled by set(); a successful wait resets it. At most one waiter is
// released per set().
class AutoResetEvent : public Waitable {
public:
    explicit AutoResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    void set();
    void reset();
    bool wait(int64_t timeoutMs = kInfinite);

protected:
    bool tryAcquireLocked() override;
    bool signalledLocked() const override;

private:
    bool m_set;
};

// Stays signalled until reset().
class ManualResetEvent : public Waitable {
public:
    explicit ManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    void set();
    void reset();
    bool isSet() const;
    bool wait(int64_t timeoutMs = kInfinite);

protected:
    bool tryAcquireLocked() override;
    bool signalledLocked() const override;

private:
    bool m_set;
};

class Semaphore : public Waitable {
public:
    Semaphore(long initial, long maximum) : m_count(initial), m_max(maximum) {}
    // Adds count; false (nothing added) when that would pass the maximum.
    bool release(long count = 1);
    bool wait(int64_t timeoutMs = kInfinite);
    long count() const;

protected:
    bool tryAcquireLocked() override;
    bool signalledLocked() const override;

private:
    long m_count;
    long m_max;
};

// Waits until one of the objects is signalled and returns its index (the
// lowest signalled one), or kWaitTimeout. timeoutMs kInfinite waits forever.
int waitAny(const std::vector<Waitable*>& objects, int64_t timeoutMs);
// Waits until all the objects are signalled at the same moment and then
// takes all their signals at once (auto-reset events reset, semaphores
// counted down by one); false on time-out, with no signal taken. An empty
// set counts as signalled.
bool waitAll(const std::vector<Waitable*>& objects, int64_t timeoutMs);

// A joinable thread; the destructor joins.
class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body) { start(std::move(body)); }
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void start(std::function<void()> body);
    void join();
    bool joinable() const { return m_thread.joinable(); }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    std::thread m_thread;
};

} // namespace zh::platform
