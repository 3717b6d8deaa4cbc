/*
 * Answers questions about the TAP graph from tables indexed by the numeric value of TapState. The
 * transition table drives single steps and also the search that fills the path table on the first
 * path request. Later requests only look up that result.
 */
#include "Tap.h"

#include <array>

namespace stapl {

namespace {

struct Transition {
    TapState onZero;
    TapState onOne;
};

// Rows must follow the enum's order, since the state's value is the index.
constexpr std::array<Transition, kTapStateCount> kTransitions = {{
    {TapState::Idle, TapState::Reset},          // Reset
    {TapState::Idle, TapState::DrSelect},       // Idle
    {TapState::DrCapture, TapState::IrSelect},  // DrSelect
    {TapState::DrShift, TapState::DrExit1},     // DrCapture
    {TapState::DrShift, TapState::DrExit1},     // DrShift
    {TapState::DrPause, TapState::DrUpdate},    // DrExit1
    {TapState::DrPause, TapState::DrExit2},     // DrPause
    {TapState::DrShift, TapState::DrUpdate},    // DrExit2
    {TapState::Idle, TapState::DrSelect},       // DrUpdate
    {TapState::IrCapture, TapState::Reset},     // IrSelect
    {TapState::IrShift, TapState::IrExit1},     // IrCapture
    {TapState::IrShift, TapState::IrExit1},     // IrShift
    {TapState::IrPause, TapState::IrUpdate},    // IrExit1
    {TapState::IrPause, TapState::IrExit2},     // IrPause
    {TapState::IrShift, TapState::IrUpdate},    // IrExit2
    {TapState::Idle, TapState::DrSelect},       // IrUpdate
}};

constexpr std::array<const char*, kTapStateCount> kNames = {
    "RESET",   "IDLE",     "DRSELECT", "DRCAPTURE", "DRSHIFT",  "DREXIT1", "DRPAUSE", "DREXIT2",
    "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE",
};

using PathTable = std::array<std::array<TapPath, kTapStateCount>, kTapStateCount>;

// Breadth-first from every state; TMS 0 is tried first, so of two equally short paths the one that
// leaves TMS low earlier wins.
PathTable BuildPaths()
{
    // Entries start with length 0, so the path from a state to itself stays empty.
    PathTable table{};
    for (int from = 0; from < kTapStateCount; ++from) {
        std::array<bool, kTapStateCount> seen{};
        // seen lets a state in only once, so one slot per state is enough.
        std::array<int, kTapStateCount> queue{};
        int head = 0;
        int tail = 0;
        queue[tail++] = from;
        seen[from] = true;
        while (head < tail) {
            const int state = queue[head++];
            for (int tms = 0; tms < 2; ++tms) {
                const int next = static_cast<int>(NextTapState(static_cast<TapState>(state), tms != 0));
                if (seen[next])
                    continue;
                seen[next] = true;
                TapPath path = table[from][state];
                // The old length is the new clock's bit position, so it grows only afterwards.
                // Idle to DrShift takes TMS 1, 0, 0: tms is 1 and length is 3.
                path.tms |= static_cast<std::uint32_t>(tms) << path.length;
                ++path.length;
                table[from][next] = path;
                queue[tail++] = next;
            }
        }
    }
    return table;
}

}  // namespace

const char* TapStateName(TapState state) { return kNames[static_cast<int>(state)]; }

std::optional<TapState> TapStateFromName(const std::string& upperName)
{
    // The match is exact, so a lower-case name gives nullopt.
    for (int i = 0; i < kTapStateCount; ++i) {
        if (upperName == kNames[i])
            return static_cast<TapState>(i);
    }
    return std::nullopt;
}

TapState NextTapState(TapState state, bool tms)
{
    const Transition& t = kTransitions[static_cast<int>(state)];
    return tms ? t.onOne : t.onZero;
}

bool IsStableState(TapState state)
{
    // The shift states also loop on TMS 0, but each clock there shifts a bit, so they are not
    // counted as stable.
    return state == TapState::Reset || state == TapState::Idle || state == TapState::DrPause ||
           state == TapState::IrPause;
}

// Reset loops on TMS 1, the other stable states on 0. For an unstable state the result holds
// nothing.
bool HoldingTms(TapState state) { return state == TapState::Reset; }

const TapPath& ShortestPath(TapState from, TapState to)
{
    // Built once, on the first call; the returned reference stays valid because the table is
    // static.
    static const PathTable table = BuildPaths();
    return table[static_cast<int>(from)][static_cast<int>(to)];
}

}  // namespace stapl
