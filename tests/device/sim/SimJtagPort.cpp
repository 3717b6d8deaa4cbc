#include "SimJtagPort.h"

namespace simdevice {

bool SimJtagPort::Clock(bool tms, bool tdi)
{
    const bool tdo = m_tap.Tdo();
    m_tap.RisingEdge(tms, tdi);
    return tdo;
}

void SimJtagPort::ClockRepeat(bool tms, bool tdi, std::uint64_t count)
{
    // Waits clock millions of idle cycles: only the first few can change the TAP state.
    for (std::uint64_t i = 0; i < count; ++i) {
        const TapState before = m_tap.State();
        m_tap.RisingEdge(tms, tdi);
        if (m_tap.State() == before && (before == TapState::RunTestIdle || before == TapState::TestLogicReset ||
                                        before == TapState::PauseDr || before == TapState::PauseIr))
            return;
    }
}

}  // namespace simdevice
