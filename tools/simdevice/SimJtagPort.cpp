#include "SimJtagPort.h"

namespace simdevice {

bool SimJtagPort::Clock(bool tms, bool tdi)
{
    // Every TAP samples on the same rising edge what its neighbour towards TDI drove before it.
    for (std::size_t i = 0; i < m_chain.size(); ++i)
        m_tdo[i] = m_chain[i]->Tdo();
    for (std::size_t i = 0; i < m_chain.size(); ++i)
        m_chain[i]->RisingEdge(tms, i == 0 ? tdi : m_tdo[i - 1]);
    // TCK falls again before the next cycle: each TAP drives the TDO that cycle samples.
    for (TapController* tap : m_chain)
        tap->FallingEdge();
    return m_tdo.empty() ? false : m_tdo.back();
}

void SimJtagPort::ClockRepeat(bool tms, bool tdi, std::uint64_t count)
{
    // Waits clock millions of idle cycles: only the first few can change the TAP state, which the
    // TAPs of a chain share (one TMS).
    if (m_chain.empty())
        return;
    const TapController& first = *m_chain.front();
    for (std::uint64_t i = 0; i < count; ++i) {
        const TapState before = first.State();
        Clock(tms, tdi);
        if (first.State() == before && (before == TapState::RunTestIdle || before == TapState::TestLogicReset ||
                                        before == TapState::PauseDr || before == TapState::PauseIr))
            return;
    }
}

}  // namespace simdevice
