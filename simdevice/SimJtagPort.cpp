#include "SimJtagPort.h"

#include "ClockBits.h"

namespace simdevice {

bool SimJtagPort::Clock(bool tms, bool tdi)
{
    const bool out = Tdo();
    RisingEdge(tms, tdi);
    // TCK falls again before the next cycle: each TAP drives the TDO that cycle samples.
    FallingEdge();
    return out;
}

void SimJtagPort::ChainRisingEdge(bool tms, bool tdi)
{
    for (std::size_t i = 0; i < m_chain.size(); ++i)
        m_tdo[i] = m_chain[i]->Tdo();
    for (std::size_t i = 0; i < m_chain.size(); ++i)
        m_chain[i]->RisingEdge(tms, i == 0 ? tdi : m_tdo[i - 1]);
}

void SimJtagPort::Reset()
{
    for (TapController* tap : m_chain)
        tap->Reset();
}

bool SimJtagPort::ChainHolds(bool tms) const
{
    for (const TapController* tap : m_chain) {
        if (!tap->Holds(tms))
            return false;
    }
    return !m_chain.empty();
}

void SimJtagPort::Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo)
{
    if (m_chain.size() == 1) {
        m_chain.front()->Clocks(tms, tdi, tdo, 0, count);
        return;
    }
    for (std::uint64_t i = 0; i < count;) {
        const bool level = ClockBit(tms, i);
        const bool holding = AllHold(level);
        const bool out = Clock(level, ClockBit(tdi, i));
        if (tdo != nullptr)
            SetClockBit(tdo, i, out);
        ++i;
        if (!holding)
            continue;
        // The clock just played left every TAP where it was, and so does each further one of the
        // same TMS: TDO stays as that clock's falling edge set it.
        const std::uint64_t end = EndOfRun(tms, i, count, level);
        if (tdo != nullptr)
            SetClockBits(tdo, i, end, m_chain.back()->Tdo());
        i = end;
    }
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
