/*
 * Wraps the system's IPv4 stream sockets in two owning classes and adds helpers for bare
 * descriptors, which leave closing to the owner. Sockets start out non-blocking so that poll can
 * bound the wait for a connection; a connected client is then switched to blocking, while an
 * accepted one stays non-blocking. TcpSocket::send first looks for a process-wide test hook kept
 * under a mutex; the helper sendWithoutWaiting does not pass through it.
 */
#include "TcpSocket.h"

#include "Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zh::platform {

namespace {

std::mutex& hookLock()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<SendHook>& hookSlot()
{
    static std::shared_ptr<SendHook> hook;
    return hook;
}

// Hands out a shared copy, so the hook runs without the lock held and stays alive even if it is
// replaced during the call.
std::shared_ptr<SendHook> currentHook()
{
    std::lock_guard<std::mutex> lock(hookLock());
    return hookSlot();
}

bool parseAddress(const std::string& host, int port, sockaddr_in* out)
{
    // Port 0 is let through because listen uses it to ask for a free port.
    if (port < 0 || port > 65535)
        return false;
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton takes numeric addresses only; a host name is not looked up and ends as EINVAL in
    // newSocket.
    return inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1;
}

// A new non-blocking IPv4 stream socket and the address it is for: 0, or
// errno (EINVAL for an unusable address or port).
int newSocket(const std::string& host, int port, sockaddr_in* addr, int* fd)
{
    if (!parseAddress(host, port, addr))
        return EINVAL;
    *fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    return *fd < 0 ? errno : 0;
}

// Waits for one poll event on fd; 1 ready, 0 time-out, -1 error.
int pollOne(int fd, short events, int64_t timeoutMs, int* error)
{
    // The deadline is fixed once, so a signal does not restart the wait: 1000 ms interrupted after
    // 300 polls again for 700. A zero or negative time-out checks once and returns.
    int64_t deadline = monotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        pollfd p{fd, events, 0};
        int64_t left = deadline - monotonicMs();
        int rc = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        // Poll also reports errors and hang-ups here, so "ready" means that the next call won't
        // wait, not that it will succeed.
        if (rc > 0)
            return 1;
        if (rc == 0)
            return 0;
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
}

int setFlag(int fd, int flag, bool on)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return errno;
    flags = on ? (flags | flag) : (flags & ~flag);
    return ::fcntl(fd, F_SETFL, flags) < 0 ? errno : 0;
}

} // namespace

TcpSocket::~TcpSocket() { close(); }

// The source must give up the descriptor, or both destructors would close the same number.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int TcpSocket::connect(const std::string& host, int port, int64_t timeoutMs)
{
    close();
    sockaddr_in addr;
    if (int e = newSocket(host, port, &addr, &m_fd))
        return e;
    int err = 0;
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        err = errno;
        // The normal answer of a non-blocking connect that is still under way.
        if (err == EINPROGRESS) {
            int rc = pollOne(m_fd, POLLOUT, timeoutMs, &err);
            if (rc == 0) {
                err = ETIMEDOUT;
            } else if (rc > 0) {
                socklen_t len = sizeof err;
                // Writable only tells that the attempt has ended. SO_ERROR holds its outcome and
                // overwrites the EINPROGRESS in err, with 0 on success.
                if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
    }
    if (err == 0)
        err = setFlag(m_fd, O_NONBLOCK, false); // blocking until the caller decides
    if (err != 0)
        close();
    return err;
}

void TcpSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TcpSocket::abort()
{
    if (m_fd < 0)
        return;
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    linger l{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close();
}

// Changes only the option; the reset happens when the descriptor's owner closes it.
int setResetOnClose(int fd)
{
    if (fd < 0)
        return EBADF;
    linger l{1, 0};
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0 ? errno : 0;
}

int setCork(int fd, bool on)
{
    if (fd < 0)
        return EBADF;
    int v = on ? 1 : 0;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &v, sizeof v) != 0 ? errno : 0;
}

int setListenBacklog(int fd, int backlog)
{
    if (fd < 0)
        return EBADF;
    // Listening again on a listening socket only changes its queue.
    return ::listen(fd, backlog) != 0 ? errno : 0;
}

long sendWithoutWaiting(int fd, const char* data, size_t length)
{
    if (fd < 0)
        return -1;
    for (;;) {
        // MSG_DONTWAIT applies to this one call, so the descriptor's own blocking mode, which its
        // owner may rely on, stays as it is.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return long(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long receiveWithoutWaiting(int fd, char* data, size_t length)
{
    if (fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(fd, data, length, MSG_DONTWAIT);
        if (n > 0)
            return long(n);
        if (n < 0 && errno == EINTR)
            continue;
        // Here 0 means that nothing has arrived and the end of the stream is -1, whereas
        // TcpSocket::receive returns 0 for the end. The length must be above zero, since an empty
        // read would look like the end.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

long bytesWaiting(int fd)
{
    int waiting = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &waiting) != 0)
        return -1;
    return waiting;
}

int TcpSocket::setNoDelay(bool on)
{
    int v = on ? 1 : 0;
    return ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0 ? errno : 0;
}

int TcpSocket::setNonBlocking(bool on) { return m_fd < 0 ? EBADF : setFlag(m_fd, O_NONBLOCK, on); }

// One call may take fewer bytes than offered, so the caller has to send the rest. The error
// pointer must not be null: it is written on failure without a check.
long TcpSocket::send(const void* data, size_t length, int* error)
{
    if (auto hook = currentHook())
        return (*hook)(m_fd, data, length, error);
    for (;;) {
        ssize_t n = ::send(m_fd, data, length, MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
}

long TcpSocket::receive(void* buffer, size_t length, int* error)
{
    for (;;) {
        ssize_t n = ::recv(m_fd, buffer, length, 0);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
}

int TcpSocket::waitReadable(int64_t timeoutMs, int* error)
{
    if (m_fd < 0) {
        *error = EBADF;
        return -1;
    }
    return pollOne(m_fd, POLLIN, timeoutMs, error);
}

TcpListener::~TcpListener() { close(); }

int TcpListener::listen(const std::string& host, int port)
{
    close();
    sockaddr_in addr;
    if (int e = newSocket(host, port, &addr, &m_fd))
        return e;
    int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 16) != 0) {
        // Saved first, because closing may change errno.
        int err = errno;
        close();
        return err;
    }
    // With port 0 the system has picked the port, so the real number is read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return 0;
}

void TcpListener::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

TcpSocket TcpListener::accept()
{
    if (m_fd < 0)
        return TcpSocket();
    // On Linux an accepted socket does not inherit the listener's flags, so both are asked for
    // again. Any failure gives -1, which makes an unopened socket.
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return TcpSocket(fd);
}

void setSendHookForTest(SendHook hook)
{
    std::lock_guard<std::mutex> lock(hookLock());
    // An empty function is stored as null, which sends TcpSocket::send back to the system call.
    hookSlot() = hook ? std::make_shared<SendHook>(std::move(hook)) : nullptr;
}

} // namespace zh::platform
