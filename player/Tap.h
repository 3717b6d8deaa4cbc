// The IEEE 1149.1 TAP controller graph: state names, the TMS transitions and the shortest TMS
// sequence between two states.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stapl {

enum class TapState : std::uint8_t {
    Reset, Idle, DrSelect, DrCapture, DrShift, DrExit1, DrPause, DrExit2, DrUpdate,
    IrSelect, IrCapture, IrShift, IrExit1, IrPause, IrExit2, IrUpdate,
};
inline constexpr int kTapStateCount = 16;

// The state name as STAPL spells it (RESET, IDLE, DRSELECT, ...), and back (upper case).
const char* TapStateName(TapState state);
std::optional<TapState> TapStateFromName(const std::string& upperName);

TapState NextTapState(TapState state, bool tms);
// The stable states: a TAP held there with TMS constant stays there.
bool IsStableState(TapState state);
// The TMS held in a stable state to stay in it.
bool HoldingTms(TapState state);

// The shortest TMS sequence from one state to another: bit i of tms is the TMS of clock i.
struct TapPath {
    std::uint32_t tms = 0;
    int length = 0;
};
const TapPath& ShortestPath(TapState from, TapState to);

}  // namespace stapl
