#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>
#include <utility>

namespace zh {

namespace {

std::atomic<int> s_holds{0};
std::atomic<int> s_waits{0};

struct Kept {
    QPointer<QObject> context;
    std::function<void()> work;
};

QMutex s_keptLock;
QVector<Kept> s_kept;

void postKept()
{
    QVector<Kept> kept;
    {
        QMutexLocker lock(&s_keptLock);
        kept.swap(s_kept);
    }
    for (Kept& k : kept)
        if (k.context)
            QTimer::singleShot(0, k.context.data(), std::move(k.work));
}

} // namespace

EventWait::Hold::Hold()
{
    ++s_holds;
}

EventWait::Hold::~Hold()
{
    if (--s_holds == 0)
        postKept();
}

bool EventWait::busy()
{
    return s_holds.load() > 0;
}

bool EventWait::waiting()
{
    return s_waits.load() > 0;
}

bool EventWait::onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void EventWait::whenIdle(QObject* context, std::function<void()> work)
{
    if (!work)
        return;
    if (!busy()) {
        work();
        return;
    }
    QMutexLocker lock(&s_keptLock);
    s_kept.push_back({QPointer<QObject>(context), std::move(work)});
}

bool EventWait::deferredWhileWaiting(QObject* context, std::function<void()> work)
{
    if (!waiting())
        return false;
    whenIdle(context, std::move(work));
    return true;
}

void EventWait::waitFor(const std::function<void(std::function<void()> finish)>& start)
{
    Hold hold;
    ++s_waits;
    // The end is posted to a receiver of this thread, so the wait sees it
    // after everything the work posted before it (its completion signals).
    struct State {
        std::atomic<bool> called{false};
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    QObject receiver;
    QObject* target = &receiver;
    start([state, target] {
        if (state->called.exchange(true))
            return;
        QMetaObject::invokeMethod(target, [state] { state->finished = true; }, Qt::QueuedConnection);
    });
    // processEvents rather than a nested event loop: a loop returns at once
    // once the application has been told to quit, and this wait must last
    // until the work has finished.
    while (!state->finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --s_waits;
}

void EventWait::processPending()
{
    Hold hold;
    ++s_waits;
    QCoreApplication::processEvents();
    --s_waits;
}

} // namespace zh
