#include "TapDriver.h"

namespace stapl {

namespace {
constexpr int kResetClocks = 5;
}

void TapDriver::MoveTo(TapState target)
{
    if (!known_) {
        for (int i = 0; i < kResetClocks; ++i)
            Step(true);
        state_ = TapState::Reset;
        known_ = true;
    }
    const TapPath& path = ShortestPath(state_, target);
    for (int i = 0; i < path.length; ++i)
        Step(((path.tms >> i) & 1) != 0);
    state_ = target;
}

void TapDriver::Hold(std::uint64_t cycles)
{
    if (cycles == 0)
        return;
    port_.ClockRepeat(HoldingTms(state_), false, cycles);
    clocks_ += cycles;
}

void TapDriver::Shift(bool instruction, const std::uint64_t* tdi, std::uint32_t count, std::uint64_t* tdo, TapState end)
{
    // Through Capture on every scan: from a pause state the shortest path to the shift state would
    // resume the previous scan without its Update and this one's Capture.
    MoveTo(instruction ? TapState::IrCapture : TapState::DrCapture);
    MoveTo(instruction ? TapState::IrShift : TapState::DrShift);
    const std::uint32_t words = (count + 63) / 64;
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint64_t in = tdi[w];
        const std::uint32_t bits = w + 1 == words ? count - w * 64 : 64;
        const std::uint32_t last = w + 1 == words ? bits - 1 : 64;  // the scan's last bit leaves the shift state
        std::uint64_t out = 0;
        for (std::uint32_t b = 0; b < bits; ++b) {
            const bool bit = port_.Clock(b == last, ((in >> b) & 1) != 0);
            out |= static_cast<std::uint64_t>(bit) << b;
        }
        if (tdo != nullptr)
            tdo[w] = out;
    }
    clocks_ += count;
    state_ = instruction ? TapState::IrExit1 : TapState::DrExit1;
    MoveTo(end);
}

}  // namespace stapl
