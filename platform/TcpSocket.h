// IPv4 TCP stream sockets: the client side that the motion controller library
// speaks to its board over, and the listening side that the simulators serve
// on. Sends never raise SIGPIPE (MSG_NOSIGNAL); every wait is bounded by an
// explicit time-out. Errors are reported as errno values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zh::platform {

class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : m_fd(fd) {}
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // Connects to a dotted IPv4 address, waiting at most timeoutMs. 0, or the
    // errno of the failure (EINVAL for an unusable address, ETIMEDOUT); the
    // socket is closed again after a failure. An open socket is closed first.
    int connect(const std::string& host, int port, int64_t timeoutMs);
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();
    // Closes so that the peer sees a connection reset instead of an orderly end.
    void abort();

    // 0 or errno.
    int setNoDelay(bool on);
    int setNonBlocking(bool on);

    // Bytes sent, or -1 with *error set (EAGAIN when the socket would block).
    long send(const void* data, size_t length, int* error);
    // Bytes received, 0 when the peer closed its side, or -1 with *error set
    // (EAGAIN when a non-blocking socket holds nothing).
    long receive(void* buffer, size_t length, int* error);
    // 1 readable (data, end of stream or an error pending), 0 time-out, -1
    // with *error set.
    int waitReadable(int64_t timeoutMs, int* error);

private:
    int m_fd = -1;
};

// A listening socket on one address (the simulators use 127.0.0.1 only).
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Port 0 takes a free port. 0 or errno.
    int listen(const std::string& host, int port);
    int port() const { return m_port; }
    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close();
    // A waiting connection (non-blocking accept); an unopened socket when none.
    TcpSocket accept();

private:
    int m_fd = -1;
    int m_port = 0;
};

// Makes the next close of the connected descriptor fd (of any socket
// object, the toolkit's too) reset the connection: what is still unsent is
// dropped at once instead of waiting for a peer that does not read. 0 or
// errno.
int setResetOnClose(int fd);

// Holds back (on) the partial segments of the connected descriptor fd until
// it is released or closed, so that a last answer and the end of the
// connection leave together. 0 or errno.
int setCork(int fd, bool on);

// Lets the listening descriptor fd (of any socket object, the toolkit's
// too) queue up to backlog connections that wait for their accept. 0 or
// errno.
int setListenBacklog(int fd, int backlog);

// Sends what the connected descriptor fd (of any socket object, the
// toolkit's too) takes now without waiting: the count sent, 0 when it takes
// nothing now, -1 on a failure (a gone peer raises no signal).
long sendWithoutWaiting(int fd, const char* data, size_t length);

// Reads what has arrived on the connected descriptor fd (of any socket
// object, the toolkit's too) without waiting: the count read, 0 when nothing
// waits, -1 at the end of the peer's bytes or on a failure (left for the
// socket object to find: only what has arrived is taken).
long receiveWithoutWaiting(int fd, char* data, size_t length);

// Bytes that have arrived on the connected descriptor fd and wait to be
// read (of any socket object, the toolkit's too); -1 when fd is no socket.
long bytesWaiting(int fd);

// Seam for tests: replaces the send of every TcpSocket (an empty function
// restores the real one). The hook gets the descriptor, the bytes and their
// count and returns like send, setting *error on failure.
using SendHook = std::function<long(int fd, const void* data, size_t length, int* error)>;
void setSendHookForTest(SendHook hook);

} // namespace zh::platform
