// Drives the TAP controller through a JtagPort: moves along the shortest paths, holds a stable state
// for idle clocks and shifts scans, and keeps count of the clocks.
#pragma once

#include <cstdint>
#include <vector>

#include "StaplPlayer.h"
#include "Tap.h"

namespace stapl {

class TapDriver {
public:
    explicit TapDriver(JtagPort& port) : port_(port) {}

    // The first move of a play starts with five clocks of TMS high: the state the TAP is in is not
    // known until then.
    void MoveTo(TapState target);
    // cycles clocks in the current (stable) state, TMS held at the level that keeps it there.
    void Hold(std::uint64_t cycles);
    // Shifts count bits (bit 0 first) through the instruction or data register from the current
    // state by way of its Capture state (and so through the Update of a scan that stopped in a pause
    // state), then moves to the end state. TDO lands in tdo when it is not null. The moves and the
    // scan reach the port as one piece.
    void Shift(bool instruction, const std::uint64_t* tdi, std::uint32_t count, std::uint64_t* tdo, TapState end);

    std::uint64_t Clocks() const { return clocks_; }

private:
    // The clocks of one piece, TMS and TDI bit i in bit i % 64 of word i / 64.
    struct Piece {
        std::vector<std::uint64_t> tms;
        std::vector<std::uint64_t> tdi;
        std::uint64_t length = 0;
        void Start(std::uint64_t capacity);
        void Add(bool tmsLevel);
    };
    // Adds the clocks from the current state to target (after the reset clocks the first time).
    void AddMove(TapState target);
    void Send(std::uint64_t* tdo);

    JtagPort& port_;
    TapState state_ = TapState::Reset;
    bool known_ = false;
    std::uint64_t clocks_ = 0;
    Piece piece_;
    std::vector<std::uint64_t> tdo_;
};

}  // namespace stapl
