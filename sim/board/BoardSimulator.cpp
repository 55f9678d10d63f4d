/*
 * Serves the simulated board on a local TCP port. One thread polls the sockets, cuts the input
 * into lines, hands them to the model and sends back its answers. Real time is scaled into
 * simulated time, while delayed replies, button waits and trigger pulses are kept as real
 * deadlines that decide how long poll() sleeps. Callers on other threads share the model, the log,
 * the fault rules and the counters under one lock; work that touches connections is posted as a
 * task to the serving thread. Fault rules can suppress, replace, delay or split the reply to a
 * matching line.
 */
#include "BoardSimulator.h"

#include "BoardModel.h"

#include "Clock.h"
#include "TcpSocket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace zh::sim {

namespace {

constexpr size_t kMaxLine = 4096; // a longer run without line end counts as a line
// Caps one round so that a fast trigger cannot starve the sockets. The remaining pulses are
// already overdue, so nextDue() makes the next poll() return at once to go on with them.
constexpr size_t kMaxPulsesPerRound = 10000;

// Gives a tag that is sure to differ from the real one, even when the real one is "WRNG" itself.
std::string otherTag(const std::string& tag) { return tag == "WRNG" ? "GNRW" : "WRNG"; }

// Takes the word after the last space, ignoring trailing spaces and the line end: in "CMD 7
// AB12\r\n" the last character kept is at 9 and the space at 5, so the result is the 4 characters
// from 6, "AB12". A blank line gives an empty string.
std::string lastWord(const std::string& line)
{
    size_t e = line.find_last_not_of(" \r\n");
    if (e == std::string::npos)
        return {};
    size_t b = line.find_last_of(' ', e);
    size_t start = b == std::string::npos ? 0 : b + 1;
    return line.substr(start, e - start + 1);
}

} // namespace

// The lock is not recursive, and drop() takes it; so drop() and what can lead to it, send(),
// flush(), fireTimers() and dropAll(), must be called without holding it. It is not held together
// with subLock either.
struct BoardSimulator::Impl {
    explicit Impl(const BoardOptions& o) : options(o), model(o) {}

    // --- shared with the callers, under lock ---
    BoardOptions options;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    BoardModel model;
    std::vector<std::string> log;
    std::vector<FaultRule> faults;
    std::vector<std::function<void()>> tasks;
    int accepted = 0;
    // Mirrors the size of the connection map, which other threads must not read while the serving
    // thread runs.
    int open = 0;
    bool shutDown = false;
    int port = 0;
    // Simulated time 0 is the construction of the simulator, not the call of start().
    int64_t startUs = platform::monotonicUs();

    std::mutex subLock;
    std::map<int, TriggerCallback> subscribers;
    int nextSubscriber = 1;

    // --- the serving thread's own ---
    struct Connection {
        platform::TcpSocket sock;
        std::string in;
        std::string out;
    };
    struct Timer {
        uint64_t connection;
        std::string bytes;
    };
    struct ButtonWaiter {
        uint64_t connection;
        int64_t dueUs;
    };
    platform::TcpListener listener;
    std::map<uint64_t, Connection> connections;
    // Ids only count up and are not reused, so a timer or waiter left behind by a dropped
    // connection can't reach a newer one.
    uint64_t nextConnection = 1;
    // Keyed by real due time in microseconds. Entries with equal keys keep their order of
    // insertion, so replies due together go out in the order they were queued.
    std::multimap<int64_t, Timer> timers;
    std::vector<ButtonWaiter> waiters;
    uint64_t emittedRun = 0;
    uint64_t emitted = 0;
    int wakeFd = -1;
    std::atomic<bool> running{false};
    std::thread thread;

    // With a timeScale of 10, 2 real seconds after the start give 20 simulated seconds;
    // usAtSimTime() is the inverse.
    double simTimeAt(int64_t us) const { return static_cast<double>(us - startUs) * 1e-6 * options.timeScale; }
    int64_t usAtSimTime(double t) const
    {
        return startUs + static_cast<int64_t>(t / options.timeScale * 1e6);
    }

    void wake()
    {
        uint64_t one = 1;
        // Before start() and after stop() there is no descriptor to write to. Several wakes before
        // the next read add up in the eventfd counter and are cleared by a single read.
        if (wakeFd >= 0)
            (void)!::write(wakeFd, &one, sizeof one);
    }

    // Tasks run on the serving thread, so they can use connections and waiters without a lock. The
    // call returns before the task has run.
    void post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            tasks.push_back(std::move(task));
        }
        wake();
    }

    void run();
    void acceptAll();
    void readFrom(uint64_t id);
    void processLine(uint64_t id, const std::string& line);
    void send(uint64_t id, const std::string& bytes);
    void flush(uint64_t id);
    void drop(uint64_t id, bool reset);
    void dropAll(bool reset);
    void fireTimers(int64_t now);
    void answerButtonWaiters(int64_t now, bool all);
    void emitPulses(int64_t now);
    int64_t nextDue(int64_t now);
    bool takeFault(const std::string& line, FaultRule* rule);
};

// --- serving thread ---

void BoardSimulator::Impl::run()
{
    while (running) {
        int64_t now = platform::monotonicUs();
        int64_t due = nextDue(now);
        std::vector<pollfd> fds;
        fds.push_back({wakeFd, POLLIN, 0});
        size_t first = 1;
        if (listener.isOpen()) {
            fds.push_back({listener.fd(), POLLIN, 0});
            first = 2;
        }
        std::vector<uint64_t> ids;
        for (auto& [id, c] : connections) {
            // POLLOUT is asked for only while output is pending; a socket is nearly always
            // writable, and poll() would otherwise return at once every round.
            fds.push_back({c.sock.fd(), static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
            ids.push_back(id);
        }
        // Rounds up to whole milliseconds: 1500 us become 2 ms. Rounding down would make the loop
        // spin with a zero timeout just before a deadline. An overdue deadline gives 0.
        int timeoutMs = static_cast<int>(std::max<int64_t>(0, (due - now + 999) / 1000));
        ::poll(fds.data(), fds.size(), timeoutMs);

        if (fds[0].revents) {
            uint64_t v;
            (void)!::read(wakeFd, &v, sizeof v);
        }
        std::vector<std::function<void()>> todo;
        {
            std::lock_guard<std::mutex> g(lock);
            // Swapped out so that the tasks run without the lock, which they take themselves.
            todo.swap(tasks);
        }
        for (auto& t : todo)
            t();
        if (first == 2 && fds[1].revents && listener.isOpen())
            acceptAll();
        for (size_t i = 0; i < ids.size(); ++i) {
            short ev = fds[first + i].revents;
            // A task or an earlier connection's command may have dropped this one since poll() was
            // set up.
            if (!connections.count(ids[i]))
                continue;
            if (ev & POLLOUT)
                flush(ids[i]);
            if (ev & (POLLIN | POLLHUP | POLLERR))
                readFrom(ids[i]);
        }
        now = platform::monotonicUs();
        fireTimers(now);
        answerButtonWaiters(now, false);
        emitPulses(now);
    }
}

// Picks the earliest real deadline, at most 100 ms ahead. A run number that emitPulses() has not
// seen yet counts as due now, so that its pulse count is reset without delay.
int64_t BoardSimulator::Impl::nextDue(int64_t now)
{
    int64_t due = now + 100000;
    if (!timers.empty())
        due = std::min(due, timers.begin()->first);
    for (const auto& w : waiters)
        due = std::min(due, w.dueUs);
    std::lock_guard<std::mutex> g(lock);
    if (model.triggerRun() != emittedRun)
        due = now;
    else if (model.triggerRunning() || model.pulsesDue(simTimeAt(now)) > emitted)
        due = std::min(due, usAtSimTime(model.pulseTime(emitted)));
    return due;
}

void BoardSimulator::Impl::acceptAll()
{
    for (;;) {
        platform::TcpSocket s = listener.accept();
        if (!s.isOpen())
            return;
        s.setNoDelay(true);
        connections[nextConnection++].sock = std::move(s);
        std::lock_guard<std::mutex> g(lock);
        ++accepted;
        ++open;
        changed.notify_all();
    }
}

void BoardSimulator::Impl::readFrom(uint64_t id)
{
    char buf[4096];
    for (;;) {
        // Looked up afresh each time, because processLine() can drop this connection or all of
        // them, which ends the map entry and its buffers.
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        int err = 0;
        long n = it->second.sock.receive(buf, sizeof buf, &err);
        if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK))
            return;
        if (n <= 0) {
            drop(id, false);
            return;
        }
        it->second.in.append(buf, static_cast<size_t>(n));
        for (;;) {
            auto c = connections.find(id);
            if (c == connections.end())
                return;
            std::string& in = c->second.in;
            size_t nl = in.find('\n');
            // An incomplete line stays in the buffer until more bytes arrive, unless it has
            // reached kMaxLine; then the whole buffer is taken as one line.
            if (nl == std::string::npos && in.size() < kMaxLine)
                break;
            size_t len = nl == std::string::npos ? in.size() : nl + 1;
            // The line is copied and removed first, since the buffer may be gone when
            // processLine() returns.
            std::string line = in.substr(0, len);
            in.erase(0, len);
            processLine(id, line);
        }
    }
}

// The first rule whose prefix matches wins, and an empty prefix matches every line. A count of 2
// serves two lines and then the rule is erased; a rule added with a count of 0 or less stays until
// clearFaults(). The caller must hold the lock.
bool BoardSimulator::Impl::takeFault(const std::string& line, FaultRule* rule)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (line.compare(0, it->prefix.size(), it->prefix) != 0)
            continue;
        *rule = *it;
        if (it->count > 0 && --it->count == 0)
            faults.erase(it);
        return true;
    }
    return false;
}

void BoardSimulator::Impl::processLine(uint64_t id, const std::string& line)
{
    using Kind = FaultRule::Kind;
    FaultRule rule;
    bool faulty;
    BoardResponse r;
    int64_t now = platform::monotonicUs();
    {
        std::lock_guard<std::mutex> g(lock);
        log.push_back(line);
        // Called with the lock held, so the sink must not call back into methods that take it.
        if (options.commandSink)
            options.commandSink(line);
        // Waiting threads can go on only when the lock is released, so they find the command
        // already executed by the model, though its reply may not be sent yet.
        changed.notify_all();
        faulty = takeFault(line, &rule);
        // The other fault kinds act as if the board never got the command: it is logged, but the
        // model does not change.
        bool executes = !faulty || rule.kind == Kind::WrongTag || rule.kind == Kind::Late || rule.kind == Kind::Split;
        if (executes)
            r = model.handle(line, simTimeAt(now));
    }
    if (faulty) {
        switch (rule.kind) {
        case Kind::Silence:
            return;
        case Kind::Reset:
        case Kind::Close:
            drop(id, rule.kind == Kind::Reset);
            return;
        case Kind::Reply: {
            std::string text = rule.text;
            for (size_t p; (p = text.find("{tag}")) != std::string::npos;)
                text.replace(p, 5, lastWord(line));
            send(id, text + "\r\n");
            return;
        }
        case Kind::WrongTag:
            // Replaces the tag at the end of the text: "5 AB12" with tag "AB12" becomes "5 WRNG".
            // A reply without a tag goes out unchanged.
            if (!r.tag.empty())
                r.text = r.text.substr(0, r.text.size() - r.tag.size()) + otherTag(r.tag);
            break;
        default:
            break;
        }
    }
    switch (r.kind) {
    case BoardResponse::Kind::None:
        return;
    case BoardResponse::Kind::Restart: {
        {
            std::lock_guard<std::mutex> g(lock);
            model.restart(simTimeAt(now));
        }
        dropAll(false);
        return;
    }
    case BoardResponse::Kind::Shutdown: {
        {
            std::lock_guard<std::mutex> g(lock);
            shutDown = true;
            changed.notify_all();
        }
        // The serving thread keeps running with the listener closed, so no new connections come
        // in.
        listener.close();
        dropAll(false);
        return;
    }
    case BoardResponse::Kind::ButtonWait:
        // The wait counts in real milliseconds and is not divided by timeScale, unlike the reply
        // delay below.
        waiters.push_back({id, now + static_cast<int64_t>(r.waitMs) * 1000});
        return;
    case BoardResponse::Kind::Reply:
        break;
    }
    std::string bytes = r.text + "\r\n";
    // A delay of 0.5 simulated seconds at a timeScale of 10 is due after 50000 real microseconds.
    // The fault delays are added in real time.
    int64_t at = now + static_cast<int64_t>(r.delay / options.timeScale * 1e6);
    if (faulty && rule.kind == Kind::Late)
        at += static_cast<int64_t>(rule.delayMs) * 1000;
    if (faulty && rule.kind == Kind::Split) {
        size_t half = bytes.size() / 2;
        timers.insert({at, {id, bytes.substr(0, half)}});
        timers.insert({at + static_cast<int64_t>(rule.delayMs) * 1000, {id, bytes.substr(half)}});
        // Sends the first half right away if it is already due, rather than in the next round.
        fireTimers(now);
        return;
    }
    // An undelayed reply is not queued behind timers, so it can overtake the delayed reply to an
    // earlier line.
    if (at <= now)
        send(id, bytes);
    else
        timers.insert({at, {id, bytes}});
}

void BoardSimulator::Impl::send(uint64_t id, const std::string& bytes)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    it->second.out += bytes;
    flush(id);
}

void BoardSimulator::Impl::flush(uint64_t id)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    Connection& c = it->second;
    while (!c.out.empty()) {
        int err = 0;
        long n = c.sock.send(c.out.data(), c.out.size(), &err);
        if (n < 0) {
            // When the socket is merely full, the rest stays in the buffer and run() flushes it on
            // POLLOUT. Any other error drops the connection, after which c is no longer valid.
            if (err != EAGAIN && err != EWOULDBLOCK)
                drop(id, false);
            return;
        }
        c.out.erase(0, static_cast<size_t>(n));
    }
}

void BoardSimulator::Impl::drop(uint64_t id, bool reset)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    if (reset)
        it->second.sock.abort();
    connections.erase(it);
    std::lock_guard<std::mutex> g(lock);
    --open;
    changed.notify_all();
}

void BoardSimulator::Impl::dropAll(bool reset)
{
    // The ids are collected first because drop() erases from the map being walked.
    std::vector<uint64_t> ids;
    for (auto& [id, c] : connections)
        ids.push_back(id);
    for (uint64_t id : ids)
        drop(id, reset);
    timers.clear();
    waiters.clear();
}

void BoardSimulator::Impl::fireTimers(int64_t now)
{
    while (!timers.empty() && timers.begin()->first <= now) {
        Timer t = timers.begin()->second;
        timers.erase(timers.begin());
        send(t.connection, t.bytes);
    }
}

// Answers the waiters whose time is up, or every one after a button press, in the order they began
// to wait.
void BoardSimulator::Impl::answerButtonWaiters(int64_t now, bool all)
{
    for (size_t i = 0; i < waiters.size();) {
        if (!all && waiters[i].dueUs > now) {
            ++i;
            continue;
        }
        std::string text;
        {
            std::lock_guard<std::mutex> g(lock);
            text = model.readButton();
        }
        send(waiters[i].connection, text + "\r\n");
        waiters.erase(waiters.begin() + static_cast<long>(i));
    }
}

void BoardSimulator::Impl::emitPulses(int64_t now)
{
    std::vector<TriggerPulse> pulses;
    {
        std::lock_guard<std::mutex> g(lock);
        if (model.triggerRun() != emittedRun) {
            emittedRun = model.triggerRun();
            emitted = 0;
        }
        uint64_t due = model.pulsesDue(simTimeAt(now));
        while (emitted < due && pulses.size() < kMaxPulsesPerRound) {
            TriggerPulse p = model.pulse(emitted++);
            // The callback gets the real time at which the pulse was due, not the later moment of
            // its delivery.
            p.monotonicUs = usAtSimTime(p.simTime);
            pulses.push_back(p);
        }
    }
    if (pulses.empty())
        return;
    // Callbacks are copied so that they run without either lock and may subscribe or unsubscribe.
    // They run on the serving thread, so they must not call stop(), which joins it.
    std::vector<TriggerCallback> callbacks;
    {
        std::lock_guard<std::mutex> g(subLock);
        for (auto& [id, cb] : subscribers)
            callbacks.push_back(cb);
    }
    for (const auto& p : pulses)
        for (auto& cb : callbacks)
            cb(p);
}

// --- public interface ---

BoardSimulator::BoardSimulator(BoardOptions options) : m(std::make_unique<Impl>(options)) {}

// The thread uses the Impl, so it has to be joined before the Impl is destroyed.
BoardSimulator::~BoardSimulator() { stop(); }

// Returns true without using the port argument if the simulator already runs, and false if
// listening fails. It listens on the loopback address only.
bool BoardSimulator::start(int port)
{
    if (m->running)
        return true;
    if (m->listener.listen("127.0.0.1", port) != 0)
        return false;
    m->port = m->listener.port();
    m->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Set before the thread starts, or run() could leave its loop at once.
    m->running = true;
    m->thread = std::thread([this] { m->run(); });
    return true;
}

void BoardSimulator::stop()
{
    if (!m->running)
        return;
    m->running = false;
    m->wake();
    m->thread.join();
    // After the join no other thread uses the connections, so they can be dropped from here. The
    // wake descriptor is closed last, as the loop polls it until it ends.
    m->dropAll(false);
    m->listener.close();
    ::close(m->wakeFd);
    m->wakeFd = -1;
}

int BoardSimulator::port() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->port;
}

// Takes no lock, so the methods below can call it while holding the lock.
double BoardSimulator::simTime() const { return m->simTimeAt(platform::monotonicUs()); }

BoardState BoardSimulator::state() const
{
    std::lock_guard<std::mutex> g(m->lock);
    BoardState s = m->model.state(simTime());
    s.shutDown = m->shutDown;
    return s;
}

void BoardSimulator::placeAxis(int axis, double mm)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->model.placeAxis(axis, mm, simTime());
}

std::vector<std::string> BoardSimulator::commandLog() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->log;
}

void BoardSimulator::clearCommandLog()
{
    std::lock_guard<std::mutex> g(m->lock);
    m->log.clear();
}

bool BoardSimulator::waitForCommands(size_t count, int64_t timeoutMs) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m->log.size() >= count; });
}

int BoardSimulator::subscribeTriggers(TriggerCallback callback)
{
    std::lock_guard<std::mutex> g(m->subLock);
    int id = m->nextSubscriber++;
    m->subscribers[id] = std::move(callback);
    return id;
}

void BoardSimulator::unsubscribeTriggers(int id)
{
    std::lock_guard<std::mutex> g(m->subLock);
    m->subscribers.erase(id);
}

// Rules are tried in the order they were added, so an earlier matching rule hides a later one
// until it is used up.
void BoardSimulator::addFault(const FaultRule& rule)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->faults.push_back(rule);
}

void BoardSimulator::clearFaults()
{
    std::lock_guard<std::mutex> g(m->lock);
    m->faults.clear();
}

// Returns before the connections are gone; waitForOpenConnections(0, ...) can wait for that.
// Pending delayed replies and button waits are discarded too.
void BoardSimulator::resetConnections()
{
    m->post([this] { m->dropAll(true); });
}

void BoardSimulator::closeConnections()
{
    m->post([this] { m->dropAll(false); });
}

int BoardSimulator::connectionsAccepted() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->accepted;
}

int BoardSimulator::openConnections() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->open;
}

// Waits for exactly this number, unlike waitForCommands(), which is content with more. Returns
// false on timeout.
bool BoardSimulator::waitForOpenConnections(int count, int64_t timeoutMs) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m->open == count; });
}

void BoardSimulator::pressButton()
{
    m->post([this] {
        {
            std::lock_guard<std::mutex> g(m->lock);
            m->model.pressButton();
        }
        m->answerButtonWaiters(platform::monotonicUs(), true);
    });
}

void BoardSimulator::setButtonDown(bool down)
{
    m->post([this, down] {
        {
            std::lock_guard<std::mutex> g(m->lock);
            m->model.setButtonDown(down);
        }
        // Only pressing answers the waiters; a release changes the state and leaves them waiting.
        if (down)
            m->answerButtonWaiters(platform::monotonicUs(), true);
    });
}

void BoardSimulator::setFaultRegisters(uint8_t slot, uint8_t device)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->model.setFaultRegisters(slot, device);
}

void BoardSimulator::setCalibrationSaveRefused(bool refused)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->model.setCalibrationSaveRefused(refused);
}

std::map<std::string, std::string> BoardSimulator::calibration(bool saved) const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->model.calibration(saved);
}

} // namespace zh::sim
