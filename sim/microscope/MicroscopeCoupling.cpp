/*
 * Links board and cameras through two callbacks, one reading state and one forwarding pulses, and
 * undoes both on destruction.
 */
#include "MicroscopeCoupling.h"

#include "MicroscopeLinkServer.h"
#include "SimCamera.h"

namespace zh::sim {

MicroscopeCoupling::MicroscopeCoupling(BoardSimulator& board, MicroscopeOptions options) : m_board(board)
{
    // The board is captured by reference, so it must outlive this object.
    camera::followMicroscope(options, [&board] { return microscopeStateOf(board.state()); });
    m_subscription = board.subscribeTriggers([](const TriggerPulse& p) {
        // Microseconds become nanoseconds: 1500 is passed as 1500000.
        camera::microscopeTrigger(static_cast<uint64_t>(p.monotonicUs) * 1000u, p.focusMm);
    });
}

MicroscopeCoupling::~MicroscopeCoupling()
{
    m_board.unsubscribeTriggers(m_subscription);
    camera::stopFollowingMicroscope();
}

} // namespace zh::sim
