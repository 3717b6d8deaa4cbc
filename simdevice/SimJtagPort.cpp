#include "SimJtagPort.h"

#include <algorithm>

namespace {

bool BitAt(const std::uint64_t* words, std::uint64_t i)
{
    return ((words[i / 64] >> (i % 64)) & 1) != 0;
}

// The first clock from i on (at most end) whose TMS is not level.
std::uint64_t EndOfRun(const std::uint64_t* tms, std::uint64_t i, std::uint64_t end, bool level)
{
    while (i < end) {
        const std::uint64_t word = level ? ~tms[i / 64] : tms[i / 64];
        const std::uint64_t others = word >> (i % 64);
        if (others != 0)
            return std::min(end, i + static_cast<std::uint64_t>(__builtin_ctzll(others)));
        i = (i / 64 + 1) * 64;
    }
    return end;
}

void SetBits(std::uint64_t* words, std::uint64_t from, std::uint64_t to, bool value)
{
    for (std::uint64_t i = from; i < to;) {
        const std::uint64_t bit = i % 64;
        const std::uint64_t n = std::min<std::uint64_t>(64 - bit, to - i);
        const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
        words[i / 64] = value ? words[i / 64] | mask : words[i / 64] & ~mask;
        i += n;
    }
}

}  // namespace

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
        // One TAP, the common case: its edges directly, TDO set bit by bit.
        TapController& tap = *m_chain.front();
        for (std::uint64_t i = 0; i < count;) {
            const bool level = BitAt(tms, i);
            if (!level && tap.State() == TapState::ShiftDr) {
                // The bits of a data scan: the state stays until TMS rises.
                const std::uint64_t end = EndOfRun(tms, i, count, false);
                tap.ShiftDrBits(tdi, tdo, i, end);
                i = end;
                continue;
            }
            const bool holding = tap.Holds(level);
            const bool out = tap.Tdo();
            tap.RisingEdge(level, BitAt(tdi, i));
            tap.FallingEdge();
            if (tdo != nullptr) {
                const std::uint64_t mask = std::uint64_t{1} << (i % 64);
                tdo[i / 64] = out ? tdo[i / 64] | mask : tdo[i / 64] & ~mask;
            }
            ++i;
            if (holding) {
                const std::uint64_t end = EndOfRun(tms, i, count, level);
                if (tdo != nullptr)
                    SetBits(tdo, i, end, tap.Tdo());
                i = end;
            }
        }
        return;
    }
    for (std::uint64_t i = 0; i < count;) {
        const bool level = BitAt(tms, i);
        const bool holding = AllHold(level);
        const bool out = Clock(level, BitAt(tdi, i));
        if (tdo != nullptr)
            SetBits(tdo, i, i + 1, out);
        ++i;
        if (!holding)
            continue;
        // The clock just played left every TAP where it was, and so does each further one of the
        // same TMS: TDO stays as that clock's falling edge set it.
        const std::uint64_t end = EndOfRun(tms, i, count, level);
        if (tdo != nullptr)
            SetBits(tdo, i, end, m_chain.back()->Tdo());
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
