// The board's side of the simulated microscope: what of the board simulator's
// state the camera follows, and the loopback link's server that sends it to
// camera stand-ins in other processes (MicroscopeLink.h).
#pragma once
#include "BoardSimulator.h"
#include "MicroscopeScene.h"

#include <memory>

namespace zh::sim {

MicroscopeState microscopeStateOf(const BoardState& board);

// Serves the link on 127.0.0.1: the options to every client that connects,
// the board's state whenever it changes (checked every few milliseconds)
// and every trigger pulse as the board emits it. Thread-safe.
class MicroscopeLinkServer {
public:
    explicit MicroscopeLinkServer(BoardSimulator& board, MicroscopeOptions options = {});
    ~MicroscopeLinkServer();
    MicroscopeLinkServer(const MicroscopeLinkServer&) = delete;
    MicroscopeLinkServer& operator=(const MicroscopeLinkServer&) = delete;

    // Port 0 takes a free port; false when it cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const;
    int clients() const;
    bool waitForClients(int count, int64_t timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace zh::sim
