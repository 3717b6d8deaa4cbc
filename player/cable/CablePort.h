// The STAPL player's JTAG port on a Cable: every piece the TAP driver shifts (a scan with the moves
// around it, a move, a run of idle clocks) goes to the cable whole. Only a piece whose TDO is read
// waits for the cable; the others are queued and pipelined. A wait flushes the cable first, so
// that it is measured from the end of the clocks before it.
//
// A CableError from the cable passes through stapl::Play to the caller; Clocks() then says how many
// clocks had been handed to the cable.
#pragma once

#include "Cable.h"
#include "StaplPlayer.h"

#include <cstdint>
#include <vector>

namespace cable {

class CablePort : public stapl::JtagPort {
public:
    explicit CablePort(Cable& cable) : cable_(cable) {}

    // One clock and its TDO: a round trip of its own.
    bool Clock(bool tms, bool tdi) override;
    void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override;
    void Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo) override;
    void Delay(std::uint64_t microseconds) override;

    std::uint64_t Clocks() const { return clocks_; }

private:
    // The bytes of count bits of words, in the cable's order (bit i in bit i % 8 of byte i / 8).
    const std::uint8_t* AsBytes(const std::uint64_t* words, std::uint64_t count, std::vector<std::uint8_t>& scratch);

    Cable& cable_;
    std::uint64_t clocks_ = 0;
    std::vector<std::uint8_t> tms_;
    std::vector<std::uint8_t> tdi_;
    std::vector<std::uint8_t> tdo_;
    std::vector<std::uint8_t> constantTms_;  // a run of idle clocks: TMS all high or all low
    std::vector<std::uint8_t> constantTdi_;
};

}  // namespace cable
