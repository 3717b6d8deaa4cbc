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

private:
    std::vector<TapController*> m_chain;
    std::vector<bool> m_tdo;  // each TAP's TDO before the edge being clocked
};

}  // namespace simdevice
