/*
 * Carries one command and its reply at a time over a non-blocking TCP connection. Both exchanges
 * take the lock, drain leftover bytes so that an old reply is not taken for the new one, send
 * through Write and collect the answer in readLine. Write may call Connect to reconnect, and since
 * m_lock is not recursive, neither of them takes it. A peer found closed while draining or reading
 * ends the connection, and later exchanges give -33 until Connect succeeds again.
 */
#include "CSocket.h"

#include "DebugLog.h"

#include <cerrno>
#include <cstring>

#include "Clock.h"

namespace {

bool isReplyBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool isConnectionReset(int err) { return err == ECONNRESET || err == EPIPE; }

} // namespace

// The end is cut first, so text of blanks alone is already empty when the start is looked at;
// "\r\n 12 \r\n" becomes "12".
void trimReply(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && isReplyBlank(text[n - 1]))
        text[--n] = '\0';
    size_t start = 0;
    while (start < n && isReplyBlank(text[start]))
        ++start;
    // Source and target overlap, hence memmove; the + 1 takes the terminating zero along.
    if (start > 0)
        std::memmove(text, text + start, n - start + 1);
}

CSocket::~CSocket() { Disconnect(); }

int CSocket::Connect(const char* host, int port)
{
    debug_log("CTcp::Connect(%s, %i)", host ? host : "", port);
    // Refused arguments leave an open connection as it is, because this check comes before the
    // close.
    if (port < 0 || !host || !*host)
        return -2;
    std::string target(host);
    if (m_sock.isOpen()) {
        m_sock.close();
        m_connected = false;
    }
    int err = m_sock.connect(target, port, kConnectWaitMs);
    if (err != 0) {
        debug_log("CTcp::Connect() - connect failed:[%s]:%i=%i", target.c_str(), port, err);
        return -32;
    }
    if (int e = m_sock.setNoDelay(true))
        debug_log("CTcp::Connect() - Error settings socket options TCP_NODELAY %u\n", static_cast<unsigned>(e));
    if (int e = m_sock.setNonBlocking(true))
        debug_log("CTcp::Connect() - Error setting to non-blocking mode %u\n", static_cast<unsigned>(e));
    std::strncpy(m_host, target.c_str(), sizeof m_host - 1);
    m_host[sizeof m_host - 1] = '\0';
    m_port = port;
    m_connected = true;
    return 0;
}

int CSocket::Write(const char* data, int length)
{
    if (!data || length <= 0 || !m_connected)
        return -1;
    // Rounds 0 to 3 give at most four sends with three reconnects between them. Only a reset
    // connection is worth another round; other send errors end the write at once.
    for (int round = 0;; ++round) {
        int err = 0;
        long n = m_sock.send(data, static_cast<size_t>(length), &err);
        if (n >= 0)
            return static_cast<int>(n);
        m_sendError = err;
        if (!isConnectionReset(err)) {
            debug_log("CTcp::Write - send(port=%i) failed: %d\n", m_port, err);
            return -34;
        }
        if (round == kMaxReconnects) {
            debug_log("CTcp::Write - send() failed: %d after %d reconnects, giving up\n", err, round);
            return -34;
        }
        std::string host(m_host);
        int port = m_port;
        debug_log("CTcp::Write - send() failed: %d... Trying reconnect(%s:%i)...\n", err, host.c_str(), port);
        int rc = Connect(host.c_str(), port);
        if (rc != 0) {
            debug_log("      Reconnect failed:%i", rc);
            // A failed reconnect also forgets host and port, so the next Write stops at its first
            // check instead of trying again.
            m_sock.close();
            m_host[0] = '\0';
            m_port = 0;
            m_connected = false;
            return -34;
        }
        debug_log("      Reconnect OK!");
    }
}

int CSocket::readLine(char* buffer, int64_t waitMs, int* sysError)
{
    // The deadline is fixed once, so a reply that trickles in piece by piece cannot stretch the
    // wait.
    int64_t deadline = zh::platform::monotonicMs() + waitMs;
    int got = 0;
    for (;;) {
        int64_t left = deadline - zh::platform::monotonicMs();
        // Once the time is up the wait is 0, which still picks up bytes that have already arrived.
        int rc = m_sock.waitReadable(left > 0 ? left : 0, sysError);
        if (rc < 0)
            return got > 0 ? got : -38;
        if (rc == 0)
            return got > 0 ? got : -37; // a reply without its line end counts as it stands
        // At least one byte of room is left here, because the loop returns as soon as got reaches
        // kReplySize.
        long n = m_sock.receive(buffer + got, static_cast<size_t>(kReplySize - got), sysError);
        if (n == 0)
            return got; // the peer closed (after what it sent, if anything)
        if (n < 0) {
            // Readiness without data is no failure: wait again under the same deadline.
            if (*sysError == EAGAIN || *sysError == EWOULDBLOCK)
                continue;
            return got > 0 ? got : -1;
        }
        got += static_cast<int>(n);
        if (got >= kReplySize || std::memchr(buffer, '\n', static_cast<size_t>(got)))
            return got;
    }
}

CSocket::Drain CSocket::drain()
{
    char scratch[kReplySize];
    for (;;) {
        int err = 0;
        // The socket is non-blocking, so an empty one ends the loop with a negative count instead
        // of holding it up.
        long n = m_sock.receive(scratch, sizeof scratch, &err);
        if (n > 0)
            continue;
        // A reset shows again as a failed send, which reconnects.
        return n == 0 ? Drain::PeerClosed : Drain::Empty;
    }
}

void CSocket::peerClosed()
{
    m_sock.close();
    m_connected = false;
}

int CSocket::SendRecvQuery(const char* command, char* reply)
{
    if (!m_connected || !m_sock.isOpen())
        return -33;
    std::unique_lock<std::mutex> lock(m_lock);
    int inner = 0;
    int sysError = 0;
    // The connection is tested again under the lock, as another thread may have disconnected since
    // the first test.
    if (!command || !*command || !reply || !m_connected) {
        inner = -1;
    } else if (drain() == Drain::PeerClosed) {
        debug_log("\n CSocket::WriteRead- Connection closed: %d\n", sysError);
        peerClosed();
        inner = -37;
    } else if (Write(command, static_cast<int>(std::strlen(command))) < 0) {
        sysError = m_sendError;
        debug_log("\n CSocket::WriteRead() Send WSA Error %d!\n", sysError);
        inner = -34;
    } else {
        int n = readLine(reply, kExchangeWaitMs, &sysError);
        if (n > 0) {
            // n can be 256, so the zero may land at index 256; the caller's buffer needs
            // kReplySize + 1 characters.
            reply[n] = '\0';
            trimReply(reply);
            return 0;
        }
        if (n == -38) {
            debug_log("\n CSocket::WriteRead - select failed: %d\n", sysError);
            inner = -38;
        } else if (n == -37) {
            debug_log("\n CSocket::WriteRead(%s) - select timeout: %d:%d, error: %d\n", command,
                      static_cast<int>(kExchangeWaitMs / 1000), 0, sysError);
            inner = -37;
        } else if (n == 0) {
            debug_log("\n CSocket::WriteRead- Connection closed: %d\n", sysError);
            peerClosed();
            inner = -37;
        } else {
            debug_log("\n CSocket::WriteRead- recv failed: %d\n", sysError);
            inner = -37;
        }
    }
    debug_log("CSocket::SendRecvQuery WriteRead: %i, err = %i", inner, sysError);
    lock.unlock();
    debug_log("CSocket::SendRecvQuery(%s) WriteRead error:%i", command ? command : "", inner);
    return -34;
}

// Takes no lock, because the timed exchange calls it with m_lock held. A negative wait counts as
// 0.
int CSocket::Read(char* buffer, int seconds)
{
    if (!buffer)
        return -2;
    if (!m_connected)
        return -36;
    int sysError = 0;
    int n = readLine(buffer, static_cast<int64_t>(seconds > 0 ? seconds : 0) * 1000, &sysError);
    if (n == -38) {
        debug_log("CTcp::Read(select) - select failed: %d\n", sysError);
    } else if (n == -37) {
        debug_log("CTcp::Read(select) - select timeout!");
    } else if (n == 0) {
        debug_log("CTcpClient::Read - Connection closed\n");
        peerClosed();
    } else if (n < 0) {
        debug_log("CTcpClient::Read - recv failed: %d\n", sysError);
    }
    return n;
}

// The buffer is cleared first, so a failed exchange leaves an empty reply. The count is taken
// before trimming: "OK\r\n" returns 4 and leaves "OK".
int CSocket::SendRecvQuery(const char* command, char* reply, int seconds)
{
    std::memset(reply, 0, kReplySize + 1);
    if (!m_connected || !m_sock.isOpen())
        return -33;
    std::unique_lock<std::mutex> lock(m_lock);
    int rc;
    if (drain() == Drain::PeerClosed) {
        debug_log("CTcpClient::Read - Connection closed\n");
        peerClosed();
        rc = -37;
    } else {
        rc = Write(command, static_cast<int>(std::strlen(command)));
        if (rc >= 0)
            rc = Read(reply, seconds);
        if (rc == 0)
            rc = -37; // a closed connection is no answer
    }
    if (rc < 0) {
        lock.unlock();
        debug_log("CTcp::SendRecvQuery(%s) read error:%i", command, rc);
        return rc;
    }
    reply[rc] = '\0';
    trimReply(reply);
    return rc;
}

// An answer the board sends to this command stays in the socket until the next exchange drains it.
// A null command has length 0, which Write refuses with -1.
int CSocket::SendOnly(const char* command)
{
    if (!m_connected || !m_sock.isOpen())
        return -33;
    std::lock_guard<std::mutex> lock(m_lock);
    return Write(command, command ? static_cast<int>(std::strlen(command)) : 0);
}

void CSocket::Disconnect()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sock.close();
    m_connected = false;
    m_host[0] = '\0';
    m_port = 0;
}

std::string CSocket::host() const
{
    // A reconnect inside an exchange rewrites m_host, so the copy is made under the lock.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_host;
}

int CSocket::port() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_port;
}
