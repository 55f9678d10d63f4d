// The program in instrument-client mode on the simulated instrument
// (zh-instrument-sim on free ports of 127.0.0.1), as its users load it:
// the latency of the REST API's GET state (median, 99th percentile and
// longest, beside the machine's load average) with 1, 10 and 50 clients
// asking at once (and with 50 against a bare server of the bench's own, for
// what the machine allows at that moment), and the frames per second its image
// stream delivers to 1 and 10 clients; then the same under attack (idle
// connections past the cap, unfinished large bodies, a 4 MB one-line note,
// stream clients that never read), with the program's peak resident memory
// during the attacks. The program runs in this process;
// the clients are plain sockets on threads of their own, so that the
// program's GUI thread only serves the program. Figures are printed.
//
// clientmode_bench [requests per client (default 200)] [stream seconds (default 3)]

#include "ChildProgram.h"
#include "Globals.h"
#include "MainWindowTestSupport.h"
#include "MainWindowServices.h"
#include "ProgramServices.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// One GET on a fresh connection (the REST server closes each); the reply
// text, empty when there was none.
std::string httpGet(int port, const std::string& path)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return std::string();
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        close(fd);
        return std::string();
    }
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        reply.append(buffer, size_t(n));
        // The state reply is small: its JSON ends the body.
        const size_t body = reply.find("\r\n\r\n");
        if (body != std::string::npos && reply.find("}\n}", body) != std::string::npos)
            break;
    }
    close(fd);
    return reply;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size() - 1) + 0.5));
    return values[at];
}

// Resident and peak resident memory of this process (the program) in MB.
double memoryMb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// The status code of the first reply line on fd (0 when none came).
int replyStatus(int fd)
{
    char buffer[256];
    const ssize_t n = recv(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return 0;
    buffer[n] = 0;
    int status = 0;
    std::sscanf(buffer, "HTTP/1.1 %d", &status);
    return status;
}

// The machine's load average over the last minute, as /proc/loadavg gives
// it: the latencies depend on it (other work shares the cores).
std::string loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').value(0).toStdString();
}

void stateLatency(int restPort, int clients, int requestsEach)
{
    const std::string loadBefore = loadAverage();
    std::vector<std::vector<double>> perClient(static_cast<size_t>(clients));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < requestsEach; ++i) {
                const auto t0 = Clock::now();
                const std::string reply = httpGet(restPort, "/apex/mscope/v1/state");
                const auto t1 = Clock::now();
                if (reply.find("\"state\"") == std::string::npos)
                    ++failures;
                else
                    perClient[size_t(c)].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    for (std::thread& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& list : perClient)
        all.insert(all.end(), list.begin(), list.end());
    std::printf("GET state, %2d concurrent clients: %5zu replies, median %7.2f ms, p99 %7.2f ms, max %7.2f ms, "
                "%7.0f replies/s, %d failed (load %s)\n",
                clients, all.size(), percentile(all, 50), percentile(all, 99), percentile(all, 100),
                double(all.size()) / seconds, failures.load(), loadBefore.c_str());
}

// What the machine allows at this moment: the same GET state exchange with
// 50 clients against a bare server of this bench (one thread, plain
// sockets: accept, read the request, send a fixed answer of the same size
// in one piece, close), so that the program's figures can be read against
// the load of the moment.
void bareServerLatency(int clients, int requestsEach)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1024) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            close(listener);
        return;
    }
    const int port = ntohs(address.sin_port);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
            "Date: Sun, 27 Dec 2026 12:00:00 GMT\r\n\r\n{\n    \"result\": {\n        \"busycode\": \"none\",\n"
            "        \"schema\": 1,\n        \"state\": \"idle\"\n    },\n    \"success\": \"true\"\n}\n";
        char buffer[4096];
        while (!stop) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            recv(fd, buffer, sizeof buffer, 0);
            send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(fd);
        }
    });
    std::printf("  bare server of the bench: ");
    stateLatency(port, clients, requestsEach);
    stop = true;
    close(connectTo(port));
    server.join();
    close(listener);
}

// JPEG frames received by one stream client within the time.
int countFrames(int streamPort, double seconds)
{
    const int fd = connectTo(streamPort);
    if (fd < 0)
        return 0;
    const std::string request = "GET /?action=stream\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    timeval timeout{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int frames = 0;
    char buffer[65536];
    char previous = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            // The end-of-image marker of each JPEG.
            if (previous == '\xFF' && buffer[i] == '\xD9')
                ++frames;
            previous = buffer[i];
        }
    }
    close(fd);
    return frames;
}

void streamRate(int streamPort, int clients, double seconds)
{
    std::vector<int> frames(size_t(clients), 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] { frames[size_t(c)] = countFrames(streamPort, seconds); });
    for (std::thread& t : threads)
        t.join();
    const auto [least, most] = std::minmax_element(frames.begin(), frames.end());
    double sum = 0;
    for (int f : frames)
        sum += f;
    std::printf("stream, %2d clients: %5.1f frames/s per client (least %5.1f, most %5.1f)\n", clients,
                sum / clients / seconds, *least / seconds, *most / seconds);
}

void attacks(int restPort, int streamPort, double streamSeconds)
{
    // The peak from here on.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    std::printf("under attack (resident memory %.0f MB before):\n", memoryMb("VmRSS:"));

    // 500 connections that never send a request.
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i)
        if (const int fd = connectTo(restPort); fd >= 0)
            idle.push_back(fd);
    // A new connection at the cap takes the place of one idle for a second:
    // before that, it is refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    std::printf("  500 idle connections held; ");
    stateLatency(restPort, 10, 50);
    for (int fd : idle)
        close(fd);

    // 60 requests announcing 7.9 MB bodies, each sent but for its last byte.
    const int body = 7900 * 1000;
    const std::string head = "PUT /apex/mscope/v1/test/info HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(body) + "\r\n\r\n";
    const std::string filler(size_t(body - 1), ' ');
    std::vector<int> bodies;
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        const int fd = connectTo(restPort);
        if (fd < 0 || !sendAll(fd, head)) {
            ++refused;
            continue;
        }
        timeval quick{0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
        if (replyStatus(fd) == 503) {
            ++refused;
            close(fd);
            continue;
        }
        sendAll(fd, filler);
        bodies.push_back(fd);
    }
    std::printf("  60 unfinished 7.9 MB bodies: %zu held, %d refused, resident memory %.0f MB; ", bodies.size(),
                refused, memoryMb("VmRSS:"));
    stateLatency(restPort, 10, 50);
    for (int fd : bodies)
        close(fd);

    // A 4 MB note on one line.
    {
        const int fd = connectTo(restPort);
        const std::string json = "{\"Notes\": \"" + std::string(4 * 1024 * 1024, 'n') + "\"}";
        const auto t0 = Clock::now();
        sendAll(fd, "PUT /apex/mscope/v1/test/info HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(json.size()) + "\r\n\r\n" + json);
        const int status = replyStatus(fd);
        close(fd);
        const std::string state = httpGet(restPort, "/apex/mscope/v1/state");
        std::printf("  4 MB one-line note: answered %d, GET state after it in %.1f ms (%s)\n", status,
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                    state.find("\"state\"") != std::string::npos ? "answered" : "no answer");
    }

    // 100 stream clients that ask for the stream and never read.
    std::vector<int> stalled;
    for (int i = 0; i < 100; ++i) {
        int small = 4096;
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(streamPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            sendAll(fd, "GET /?action=stream\r\n\r\n");
            stalled.push_back(fd);
        } else {
            close(fd);
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("  100 stream clients that never read; ");
    streamRate(streamPort, 1, streamSeconds);
    for (int fd : stalled)
        close(fd);

    std::printf("peak resident memory during the attacks: %.0f MB (resident now %.0f MB)\n", memoryMb("VmHWM:"),
                memoryMb("VmRSS:"));
}

struct Settings {
    int restPort = 0;
    int streamPort = 0;
    int requestsEach = 200;
    double streamSeconds = 3;
    std::atomic<bool> ok{false};
};

void runBench(Settings& s)
{
    // The program is ready once the instrument's start-up chain has ended
    // and its stream shows frames.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (httpGet(s.restPort, "/apex/mscope/v1/state").find("\"idle\"") == std::string::npos) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "the program did not reach idle\n");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    while (countFrames(s.streamPort, 0.5) == 0) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "the program's stream shows no frames\n");
            return;
        }
    }
    std::printf("load average %s at the start\n", loadAverage().c_str());
    for (int clients : {1, 10, 50})
        stateLatency(s.restPort, clients, clients == 50 ? std::max(1, s.requestsEach / 5) : s.requestsEach);
    bareServerLatency(50, std::max(1, s.requestsEach / 5));
    for (int clients : {1, 10})
        streamRate(s.streamPort, clients, s.streamSeconds);
    attacks(s.restPort, s.streamPort, s.streamSeconds);
    std::printf("load average %s at the end\n", loadAverage().c_str());
    s.ok = true;
}

class BenchServices : public ProgramServices
{
public:
    Settings* settings = nullptr;
    std::thread driver;

    MainWindowServices* createMainWindow() override
    {
        MainWindowServices* window = ProgramServices::createMainWindow();
        QTimer::singleShot(0, [this] {
            driver = std::thread([this] {
                runBench(*settings);
                QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
            });
        });
        return window;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (argc > 1)
        settings.requestsEach = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        settings.streamSeconds = std::max(0.5, std::atof(argv[2]));

    // The program's folders (its traces among them) are fixed from
    // ZH_DATA_ROOT before main runs: the bench runs itself again in a
    // process started with its own temporary data root, and removes that
    // folder when the run has ended.
    const char* ownRoot = std::getenv("ZH_CLIENTMODE_BENCH_ROOT");
    if (!ownRoot) {
        char root[] = "/tmp/clientmode-bench-XXXXXX";
        if (!mkdtemp(root))
            return 1;
        setenv("ZH_CLIENTMODE_BENCH_ROOT", root, 1);
        setenv("ZH_DATA_ROOT", (std::string(root) + "/").c_str(), 1);
        const pid_t child = fork();
        if (child == 0) {
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int status = 1;
        if (child < 0 || waitpid(child, &status, 0) != child)
            status = 1 << 8;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (chdir(ownRoot) != 0)
        return 1;

    const char* binDir = std::getenv("ZH_BIN_DIR");
    const std::string sim = std::string(binDir ? binDir : ZH_DEFAULT_BIN_DIR) + "/zh-instrument-sim";
    zh::test::ChildProgram instrument;
    if (!zh::test::startAnnouncing(instrument, sim, {"--api-port", "0", "--stream-port", "0"}, 2)) {
        std::fprintf(stderr, "zh-instrument-sim did not start (%s)\n", sim.c_str());
        return 1;
    }
    int instrumentStream = 0;
    int apiPort = 0;
    if (std::sscanf(instrument.announced.c_str(), "stream port %d\napi port %d", &instrumentStream, &apiPort) != 2) {
        zh::test::stopChild(instrument);
        return 1;
    }
    settings.restPort = freePort();
    settings.streamPort = freePort();
    setenv("ZH_INSTRUMENT_ADDRESS", ("127.0.0.1:" + std::to_string(apiPort)).c_str(), 1);
    setenv("ZH_INSTRUMENT_STREAM_PORT", std::to_string(instrumentStream).c_str(), 1);
    setenv("ZH_REST_PORT", std::to_string(settings.restPort).c_str(), 1);
    setenv("ZH_STREAM_PORT", std::to_string(settings.streamPort).c_str(), 1);

    BenchServices services;
    services.settings = &settings;
    char program[] = "ZanderhookInspector";
    char* programArgv[] = {program, nullptr};
    int programArgc = 1;
    zh::startup::runMain(programArgc, programArgv, services, "ZanderhookInspector-bench-" + std::to_string(getpid()));
    if (services.driver.joinable())
        services.driver.join();
    zh::test::stopChild(instrument);
    return settings.ok ? 0 : 1;
}
