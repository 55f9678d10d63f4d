/*
 * Makes the cameras draw their frames from a microscope's state, either one given by a caller in
 * the process or one received over a local TCP link. The link thread reads lines and turns them
 * into the same follow and trigger calls that other callers use. The current follower is shared
 * with the scene provider, so a camera thread can still hold it after it was replaced; its own
 * lock and active flag settle that case. The global follower lock covers just the pointer swap and
 * is released before a follower's lock is taken.
 */
#include "MicroscopeFollower.h"

#include "MicroscopeLink.h"
#include "SimCamera.h"

#include "Environment.h"
#include "NumText.h"
#include "TcpSocket.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace zh::sim::camera {

namespace {

// The focus position of the latest trigger pulses, by device time.
constexpr size_t kPulsesKept = 4096;

struct Follower {
    std::mutex lock;
    bool active = true;
    MicroscopeOptions options;
    MicroscopeStateSource source;
    std::deque<std::pair<uint64_t, double>> pulses;

    Scene scene(const FrameRequest& request)
    {
        std::lock_guard<std::mutex> g(lock);
        // A provider call may arrive after this follower was replaced or stopped. The source may
        // be empty by then, so it must not be called.
        if (!active)
            return defaultScene(request.sensorWidth, request.sensorHeight);
        MicroscopeState state = source();
        // Searches from the newest pulse, as a frame is mostly drawn soon after its trigger; of
        // two pulses with equal time stamps the later one wins. Without a match the frame keeps
        // the focus the source reported.
        for (auto it = pulses.rbegin(); it != pulses.rend(); ++it) {
            if (it->first == request.timestampNs) {
                state.focusMm = it->second;
                break;
            }
        }
        return microscopeScene(state, options, request.sensorWidth, request.sensorHeight,
                               static_cast<uint32_t>(request.frameId) + 1);
    }
};

std::mutex g_followerLock;
std::shared_ptr<Follower> g_follower;

// --- the link client ---

class LinkClient {
public:
    explicit LinkClient(int port) : m_port(port), m_thread([this] { run(); }) {}
    ~LinkClient()
    {
        // The thread must be joined before following is stopped: an options line still being
        // handled could otherwise install a new follower afterwards.
        m_stop = true;
        m_thread.join();
        stopFollowingMicroscope();
    }

private:
    void run()
    {
        while (!m_stop) {
            platform::TcpSocket sock;
            // A failed connect is retried after a pause, a lost connection at once. The follower
            // stays in place meanwhile, so frames keep showing the last state received.
            if (sock.connect("127.0.0.1", m_port, 500) != 0) {
                pause(200);
                continue;
            }
            serve(sock);
        }
    }

    void pause(int ms)
    {
        // Sleeps in slices of 20 ms so that the destructor's join need not sit out the whole
        // pause: 200 ms is ten slices.
        for (int waited = 0; waited < ms && !m_stop; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    void serve(platform::TcpSocket& sock)
    {
        std::string in;
        char buf[4096];
        while (!m_stop) {
            int err = 0;
            int ready = sock.waitReadable(50, &err);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            long n = sock.receive(buf, sizeof buf, &err);
            if (n <= 0)
                return;
            in.append(buf, static_cast<size_t>(n));
            // One read may hold several lines or part of one. After "ab\ncd" the line "ab" is
            // handled and "cd" waits for the next read. The erase follows the handling because the
            // parsed view points into the buffer.
            for (size_t nl; (nl = in.find('\n')) != std::string::npos;) {
                handle(link::parseLine(std::string_view(in).substr(0, nl)));
                in.erase(0, nl + 1);
            }
            if (in.size() > 65536)
                return; // not the link's lines
        }
    }

    void handle(const link::Message& m)
    {
        switch (m.kind) {
        case link::Message::Kind::Options:
            // The source captures the shared state, not this object, so a camera thread can still
            // call it while the client is being destroyed.
            followMicroscope(m.options, [state = m_state] {
                std::lock_guard<std::mutex> g(state->lock);
                return state->value;
            });
            break;
        case link::Message::Kind::State: {
            std::lock_guard<std::mutex> g(m_state->lock);
            m_state->value = m.state;
            break;
        }
        case link::Message::Kind::Pulse:
            microscopeTrigger(m.timestampNs, m.focusMm);
            break;
        case link::Message::Kind::Bad:
            break;
        }
    }

    struct SharedState {
        std::mutex lock;
        MicroscopeState value;
    };
    const int m_port;
    std::shared_ptr<SharedState> m_state = std::make_shared<SharedState>();
    std::atomic<bool> m_stop{false};
    // Declared last: the thread starts during construction and uses the members above, which must
    // exist by then.
    std::thread m_thread;
};

std::mutex g_linkLock;
std::unique_ptr<LinkClient> g_link;

} // namespace

void followMicroscope(const MicroscopeOptions& options, MicroscopeStateSource state)
{
    auto follower = std::make_shared<Follower>();
    follower->options = options;
    follower->source = std::move(state);
    std::shared_ptr<Follower> previous;
    {
        std::lock_guard<std::mutex> g(g_followerLock);
        previous = g_follower;
        g_follower = follower;
    }
    // Taking the old follower's lock waits for a scene it is drawing. Its pulses move on to the
    // new one, so a frame triggered before the change still finds its focus.
    if (previous) {
        std::lock_guard<std::mutex> g(previous->lock);
        previous->active = false;
        follower->pulses = previous->pulses;
    }
    setSceneProvider([follower](const FrameRequest& request) { return follower->scene(request); });
}

void stopFollowingMicroscope()
{
    std::shared_ptr<Follower> follower;
    {
        std::lock_guard<std::mutex> g(g_followerLock);
        follower.swap(g_follower);
    }
    if (!follower)
        return;
    // The provider is removed first; the lock then waits for a scene in progress, so the source is
    // no longer called after the return.
    setSceneProvider({});
    std::lock_guard<std::mutex> g(follower->lock);
    follower->active = false;
    follower->source = {};
}

int microscopeTrigger(uint64_t timestampNs, double focusMm)
{
    std::shared_ptr<Follower> follower;
    {
        std::lock_guard<std::mutex> g(g_followerLock);
        follower = g_follower;
    }
    // The pulse is stored before the cameras fire, since the frame looks up its focus by this time
    // stamp. Without a follower the trigger still fires.
    if (follower) {
        std::lock_guard<std::mutex> g(follower->lock);
        follower->pulses.emplace_back(timestampNs, focusMm);
        if (follower->pulses.size() > kPulsesKept)
            follower->pulses.pop_front();
    }
    return fireLineTrigger(timestampNs);
}

void startMicroscopeLinkFromEnvironment()
{
    auto text = platform::getEnv(link::kPortVariable);
    if (!text)
        return;
    auto port = platform::parseInt(*text);
    if (!port || *port <= 0 || *port > 65535)
        return;
    std::lock_guard<std::mutex> g(g_linkLock);
    if (!g_link)
        g_link = std::make_unique<LinkClient>(static_cast<int>(*port));
}

void stopMicroscopeLink()
{
    // Declared outside the locked block, so the client is destroyed, and its thread joined, after
    // the lock is released.
    std::unique_ptr<LinkClient> link;
    {
        std::lock_guard<std::mutex> g(g_linkLock);
        link.swap(g_link);
    }
}

} // namespace zh::sim::camera
