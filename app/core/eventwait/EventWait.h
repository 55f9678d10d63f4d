#pragma once
// Waiting on the GUI thread without freezing it. A step that must not go on
// before work elsewhere has finished (a blocking move on the motor worker, a
// focus run) waits here while the thread goes on processing its events: the
// window repaints, its timers tick, queued calls and user input arrive.
//
// Whatever could start other work meanwhile asks busy() and refuses, or hands
// its work to whenIdle(), which keeps it until the last Hold has ended and
// then runs it from the event loop: nothing kept ever runs inside a wait, nor
// between two steps of a sequence that holds the thread busy.
//
// Holds, whenIdle() and waits belong to the GUI thread; the finish function
// that ends a wait may be called from any thread.

#include <QObject>

#include <functional>
#include <thread>

namespace zh {

class EventWait
{
public:
    // The GUI thread is busy for the lifetime of a Hold: a test sequence
    // holds one from its start to its end, every wait one for its length.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // A Hold lives.
    static bool busy();
    // A wait is under way.
    static bool waiting();
    // The caller runs on the application's (GUI) thread.
    static bool onGuiThread();

    // Runs work at once when not busy; otherwise keeps it and, once the last
    // Hold has ended, posts it to context's thread, in the order kept. Work
    // whose context is gone by then is dropped.
    static void whenIdle(QObject* context, std::function<void()> work);
    // For a handler that must not start its work inside a wait: while a
    // wait is under way, hands work to whenIdle and returns true; otherwise
    // false (the handler goes on at once).
    static bool deferredWhileWaiting(QObject* context, std::function<void()> work);

    // Calls start with a finish function and returns once finish has been
    // called (once, from any thread; later calls do nothing), processing the
    // calling thread's events meanwhile. The wait ends on finish alone: an
    // application that is told to quit meanwhile does not end it.
    static void waitFor(const std::function<void(std::function<void()> finish)>& start);

    // Processes the events pending now, as a wait does (busy and waiting
    // meanwhile), and returns: a pause between two long steps of a sequence.
    static void processPending();

    // Runs call on a thread of its own and waits for its end as waitFor
    // does; its result.
    template <class T>
    static T runElsewhere(const std::function<T()>& call)
    {
        T result{};
        waitFor([&result, &call](std::function<void()> finish) {
            std::thread([&result, call, finish] {
                result = call();
                finish();
            }).detach();
        });
        return result;
    }

    // For file work (an encode, a write) whose inputs stay as they are while
    // the GUI thread is busy (a test's controls are off): called there while
    // busy, runs call elsewhere as runElsewhere does; otherwise at once.
    template <class T>
    static T runElsewhereWhenBusy(const std::function<T()>& call)
    {
        return busy() && onGuiThread() ? runElsewhere<T>(call) : call();
    }
};

} // namespace zh
