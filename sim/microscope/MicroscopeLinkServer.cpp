/*
 * Streams a board simulator's state and trigger pulses as text lines to loopback clients. One
 * serving thread owns the sockets and does the sending; the board's trigger callback only appends
 * lines to a queue and wakes that thread. A state change gives no such signal, so every turn of
 * the loop compares the state with the last one sent. Callers read the client count and the port
 * under a mutex. stop() joins the thread before it touches the sockets.
 */
#include "MicroscopeLinkServer.h"

#include "MicroscopeLink.h"

#include "TcpSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zh::sim {

MicroscopeState microscopeStateOf(const BoardState& board)
{
    MicroscopeState s;
    s.focusMm = board.axes[0].positionMm;
    s.scanMm = board.axes[1].positionMm;
    s.panMm = board.axes[2].positionMm;
    s.mirrorIn = board.mirrorIn;
    s.ringLevels = board.ringLevels;
    s.axialLevels = board.axialLevels;
    return s;
}

namespace {
// Longest wait of one turn. A state change wakes nobody, so it is noticed up to about 5 ms late,
// and one undone between two turns is not sent.
constexpr int kStatePollMs = 5;
}

struct MicroscopeLinkServer::Impl {
    Impl(BoardSimulator& b, const MicroscopeOptions& o) : board(b), options(o) {}

    BoardSimulator& board;
    const MicroscopeOptions options;
    platform::TcpListener listener;
    std::vector<platform::TcpSocket> clients; // the serving thread's own
    MicroscopeState sent;
    bool sentAny = false;

    // Guards clientCount and port; mutable because the const getters take it.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    int clientCount = 0;
    int port = 0;

    // The pulse lines waiting to go out. The board may still run a trigger
    // callback after it was unsubscribed: the callback owns the queue too,
    // and finds it closed once the server stopped.
    struct PulseQueue {
        std::mutex lock;
        bool open = true;
        std::string lines;
        int wakeFd = -1;
        // Adds one to the eventfd's counter. Several wakes before a read merge into one, which is
        // enough because run() takes all queued lines at once.
        void wake()
        {
            uint64_t one = 1;
            (void)!::write(wakeFd, &one, sizeof one);
        }
    };
    std::shared_ptr<PulseQueue> pulses;

    int subscription = 0;
    std::atomic<bool> running{false};
    std::thread thread;

    void sendAll(const std::string& text)
    {
        for (size_t i = 0; i < clients.size();) {
            if (sendAllOf(clients[i], text)) {
                ++i;
            } else {
                clients.erase(clients.begin() + static_cast<long>(i));
                noteClients();
            }
        }
    }

    // Resumes after a partial send: if 60 of 100 bytes went out, the next call starts at byte 60.
    // A false result may leave a cut line at the client, so callers drop the socket.
    static bool sendAllOf(platform::TcpSocket& s, const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            int err = 0;
            long n = s.send(text.data() + done, text.size() - done, &err);
            if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
                pollfd p{s.fd(), POLLOUT, 0};
                if (::poll(&p, 1, 1000) <= 0)
                    return false; // a client that reads nothing is dropped
                continue;
            }
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void noteClients()
    {
        std::lock_guard<std::mutex> g(lock);
        clientCount = static_cast<int>(clients.size());
        changed.notify_all();
    }

    void run()
    {
        while (running) {
            std::vector<pollfd> fds{{pulses->wakeFd, POLLIN, 0}, {listener.fd(), POLLIN, 0}};
            for (auto& c : clients)
                fds.push_back({c.fd(), POLLIN, 0});
            ::poll(fds.data(), fds.size(), kStatePollMs);
            if (fds[0].revents) {
                // Resets the counter; left unread, it would make every later poll return at once.
                uint64_t v;
                (void)!::read(pulses->wakeFd, &v, sizeof v);
            }
            // Clients send nothing; readable means they went away.
            for (size_t i = fds.size(); i-- > 2;) {
                if (!fds[i].revents)
                    continue;
                char buf[256];
                int err = 0;
                long n = clients[i - 2].receive(buf, sizeof buf, &err);
                if (n == 0 || (n < 0 && err != EAGAIN && err != EWOULDBLOCK)) {
                    // Going from the back, an erase shifts only clients already handled, so i - 2
                    // still fits the rest.
                    clients.erase(clients.begin() + static_cast<long>(i - 2));
                    noteClients();
                }
            }
            const MicroscopeState now = microscopeStateOf(board.state());
            if (fds[1].revents) {
                for (;;) {
                    platform::TcpSocket s = listener.accept();
                    if (!s.isOpen())
                        break;
                    s.setNoDelay(true);
                    s.setNonBlocking(true);
                    // Sent before the client joins the list, so the options and a state precede
                    // any pulse it gets.
                    if (sendAllOf(s, link::optionsLine(options) + link::stateLine(now)))
                        clients.push_back(std::move(s));
                    noteClients();
                }
            }
            if (!sentAny || now != sent) {
                sendAll(link::stateLine(now));
                sent = now;
                sentAny = true;
            }
            // Swapped out under the lock and sent without it, so a slow client does not hold up
            // the board's trigger callback.
            std::string out;
            {
                std::lock_guard<std::mutex> g(pulses->lock);
                out.swap(pulses->lines);
            }
            if (!out.empty())
                sendAll(out);
        }
    }
};

// The board is kept by reference and must outlive the server; the options are copied.
MicroscopeLinkServer::MicroscopeLinkServer(BoardSimulator& board, MicroscopeOptions options)
    : m(std::make_unique<Impl>(board, options))
{
}

MicroscopeLinkServer::~MicroscopeLinkServer() { stop(); }

bool MicroscopeLinkServer::start(int port)
{
    if (m->running)
        return true;
    if (m->listener.listen("127.0.0.1", port) != 0)
        return false;
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->port = m->listener.port();
    }
    // Each start gets a fresh queue; a late callback of an earlier run still holds its own closed
    // one.
    m->pulses = std::make_shared<Impl::PulseQueue>();
    m->pulses->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m->subscription = m->board.subscribeTriggers([queue = m->pulses](const TriggerPulse& p) {
        std::lock_guard<std::mutex> g(queue->lock);
        if (!queue->open)
            return;
        queue->lines += link::pulseLine(static_cast<uint64_t>(p.monotonicUs) * 1000u, p.focusMm);
        queue->wake();
    });
    Impl* impl = m.get();
    m->running = true;
    m->thread = std::thread([impl] { impl->run(); });
    return true;
}

void MicroscopeLinkServer::stop()
{
    if (!m->running)
        return;
    m->board.unsubscribeTriggers(m->subscription);
    m->running = false;
    m->pulses->wake();
    m->thread.join();
    m->clients.clear();
    m->noteClients();
    m->listener.close();
    // A late callback either finishes before this or finds the queue closed, so it does not write
    // to the closed descriptor.
    std::lock_guard<std::mutex> g(m->pulses->lock);
    m->pulses->open = false;
    ::close(m->pulses->wakeFd);
    m->pulses->wakeFd = -1;
}

int MicroscopeLinkServer::port() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->port;
}

int MicroscopeLinkServer::clients() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->clientCount;
}

// Checks the count before waiting, so clients already connected count; false when the time runs
// out first.
bool MicroscopeLinkServer::waitForClients(int count, int64_t timeoutMs) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m->clientCount >= count; });
}

} // namespace zh::sim
