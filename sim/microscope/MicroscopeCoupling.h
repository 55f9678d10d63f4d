// The board simulator and the camera stand-in in one process: while a
// coupling lives, the stand-in's cameras show the microscope scene of the
// board's state (focus position, mirror, lights), and every trigger pulse of
// the board exposes a frame on "Line1" that shows the scene at the pulse's
// focus position.
#pragma once
#include "BoardSimulator.h"
#include "MicroscopeScene.h"

namespace zh::sim {

class MicroscopeCoupling {
public:
    explicit MicroscopeCoupling(BoardSimulator& board, MicroscopeOptions options = {});
    ~MicroscopeCoupling();
    MicroscopeCoupling(const MicroscopeCoupling&) = delete;
    MicroscopeCoupling& operator=(const MicroscopeCoupling&) = delete;

private:
    BoardSimulator& m_board;
    int m_subscription = 0;
};

} // namespace zh::sim
