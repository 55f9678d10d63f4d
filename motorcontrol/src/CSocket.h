// The TCP connection of one motor library handle to its controller board:
// connect, write (with reconnection after a reset), read of one reply line
// with a wait, and the exchange of one command line and its reply. Every
// diagnostic goes to the debugger output (debug_log) under the names of the
// operations: CTcp::Connect, CTcp::Write, CTcpClient::Read and
// CSocket::SendRecvQuery.
#pragma once
#include "TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CSocket {
public:
    // Reply buffers hold kReplySize characters and a terminating zero.
    static constexpr int kReplySize = 256;
    static constexpr int64_t kExchangeWaitMs = 2000;
    static constexpr int64_t kConnectWaitMs = 5000;
    // Reconnect-and-resend rounds of one write after connection resets.
    static constexpr int kMaxReconnects = 3;

    CSocket() = default;
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // 0; -2 port negative or host missing; -32 connect failed. An open socket
    // is closed first.
    int Connect(const char* host, int port);
    // Sends the bytes once; after a connection reset it reconnects to the
    // remembered host and port and sends again (at most kMaxReconnects
    // rounds). The count sent; -1 nothing to send or not connected; -34 send
    // failed. The caller holds the socket lock where that matters.
    int Write(const char* data, int length);
    // Reads one reply line (up to its line end or kReplySize bytes) within
    // the given seconds. The count; 0 the peer closed the connection (it is
    // then marked not connected); -1 receive failed; -2 no buffer; -36 not
    // connected; -37 nothing within the wait; -38 the wait failed.
    int Read(char* buffer, int seconds);

    // One command and its reply, within kExchangeWaitMs, under the socket
    // lock; a late reply of an earlier command is drained first. The reply
    // is left trimmed of blanks and line ends at both ends. 0; -33 not
    // connected; -34 the exchange failed.
    int SendRecvQuery(const char* command, char* reply);
    // The same with the caller's wait in seconds: the count of bytes read,
    // or the negative code of the failure (-33 not connected, a closed peer
    // counts as -37).
    int SendRecvQuery(const char* command, char* reply, int seconds);
    // Writes the command under the socket lock without reading a reply: the
    // count, -33 not connected, or the write's failure.
    int SendOnly(const char* command);

    // Closes the socket, marks it not connected, clears host and port.
    void Disconnect();
    bool isConnected() const { return m_connected; }
    std::string host() const;
    int port() const;

private:
    enum class Drain { Empty, PeerClosed };
    // Throws away whatever waits in the socket; notices a closed peer.
    Drain drain();
    // Reads until a line end, kReplySize bytes or the deadline: the count;
    // 0 peer closed; -1 receive failed; -37 time-out; -38 wait failed.
    int readLine(char* buffer, int64_t waitMs, int* sysError);
    // The peer ended the connection: the socket is closed, not connected.
    void peerClosed();

    zh::platform::TcpSocket m_sock;
    std::atomic<bool> m_connected{false};
    mutable std::mutex m_lock;
    char m_host[32] = {};
    int m_port = 0;
    int m_sendError = 0; // errno of the latest failed send
};

// Removes blanks, carriage returns and line feeds at the end of the text,
// then at its start (moving the rest to the start of the buffer).
void trimReply(char* text);
