// The STAPL player's JTAG port wired straight to a simulated TAP in the same process.
#pragma once

#include "StaplPlayer.h"
#include "TapController.h"

#include <cstdint>

namespace simdevice {

class SimJtagPort : public stapl::JtagPort {
public:
    explicit SimJtagPort(TapController& tap) : m_tap(tap) {}

    bool Clock(bool tms, bool tdi) override;
    void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override;

private:
    TapController& m_tap;
};

}  // namespace simdevice
