// The STAPL player's JTAG port wired straight to simulated TAPs in the same process: one device, or
// several in series, TDO of each feeding TDI of the next.
#pragma once

#include "StaplPlayer.h"
#include "TapController.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace simdevice {

class SimJtagPort : public stapl::JtagPort {
public:
    explicit SimJtagPort(TapController& tap) : m_chain{&tap}, m_tdo(1) {}
    // The chain in order from TDI to TDO: the first TAP takes the port's TDI, the last one drives
    // its TDO. All share TMS and TCK.
    explicit SimJtagPort(std::vector<TapController*> chain) : m_chain(std::move(chain)), m_tdo(m_chain.size()) {}

    bool Clock(bool tms, bool tdi) override;
    void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override;
    // Clock by clock, except that a run of clocks holding every TAP in its stable state is passed
    // over, as such clocks change nothing (the long waits of a program arrive this way over a
    // cable), and that one TAP shifts the bits of a data scan a word at a time.
    void Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo) override;

    // The chain's TDO: what the last TAP drives.
    bool Tdo() const { return !m_chain.empty() && m_chain.back()->Tdo(); }
    // TRST asserted on every TAP.
    void Reset();

private:
    // The two edges of a clock: on the rising edge every TAP samples what its neighbour towards TDI
    // drove before it; TDO changes on the falling edge.
    void RisingEdge(bool tms, bool tdi)
    {
        if (m_chain.size() == 1)
            m_chain.front()->RisingEdge(tms, tdi);
        else
            ChainRisingEdge(tms, tdi);
    }
    void FallingEdge()
    {
        for (TapController* tap : m_chain)
            tap->FallingEdge();
    }
    // True when a rising edge with this TMS changes no TAP (TapController::Holds).
    bool AllHold(bool tms) const { return m_chain.size() == 1 ? m_chain.front()->Holds(tms) : ChainHolds(tms); }
    void ChainRisingEdge(bool tms, bool tdi);
    bool ChainHolds(bool tms) const;

    std::vector<TapController*> m_chain;
    std::vector<bool> m_tdo;  // each TAP's TDO before the edge being clocked
};

}  // namespace simdevice
