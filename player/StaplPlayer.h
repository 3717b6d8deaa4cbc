// A strict STAPL (JEDEC JESD71) player: loads a whole program, refuses it at the first fault of the
// language or of the portable rules in docs/stapl-rules.md, and plays one action through a JtagPort.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace stapl {

// One refusal: where, which rule, what.
struct Diagnostic {
    std::string file;
    int line = 0;      // 1-based; 0 when the fault has no line of its own
    std::string rule;  // the rule's short name, as docs/stapl-rules.md lists it ("uses-list", ...)
    std::string message;
    // On the last problem of a load that found more than it lists: how many were not listed.
    std::size_t unlisted = 0;

    // "file:line: message [rule]"
    std::string ToString() const;
};

// The JTAG signals the player drives. Implementations: the simulated device in process, a
// remote_bitbang client, a recorder in the unit tests.
class JtagPort {
public:
    virtual ~JtagPort() = default;
    // One TCK cycle with the given TMS and TDI levels; returns TDO as it was before the rising edge.
    virtual bool Clock(bool tms, bool tdi) = 0;
    // count cycles with TMS and TDI held; TDO is not needed.
    virtual void ClockRepeat(bool tms, bool tdi, std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i)
            Clock(tms, tdi);
    }
    // count cycles in one piece: bit i of tms, tdi and tdo is bit i % 64 of word i / 64. tdo may be
    // null when nothing reads it; otherwise it holds TDO of every cycle when Shift returns. A port
    // on a cable sends the whole piece at once instead of a round trip per cycle.
    virtual void Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo)
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t mask = std::uint64_t{1} << (i % 64);
            const bool out = Clock((tms[i / 64] & mask) != 0, (tdi[i / 64] & mask) != 0);
            if (tdo != nullptr)
                tdo[i / 64] = out ? tdo[i / 64] | mask : tdo[i / 64] & ~mask;
        }
    }
    // A wait in real time after the clocks of a WAIT statement, counted from the last of them; not
    // called when waits are skipped.
    virtual void Delay(std::uint64_t microseconds) { (void)microseconds; }
    // A procedure the action names (one of its steps) starts.
    virtual void StepBegins(const std::string& procedure) { (void)procedure; }
};

struct ActionStep {
    enum class Kind { Required, Recommended, Optional };
    std::string procedure;
    Kind kind = Kind::Required;
};

struct ActionInfo {
    std::string name;
    std::string description;
    std::vector<ActionStep> steps;
};

class Program;

}  // namespace stapl

// A loaded program is destroyed inside the library, where its type is complete.
template <>
struct std::default_delete<stapl::Program> {
    void operator()(stapl::Program* program) const;
};

namespace stapl {

// Parses and checks the whole text. Null, with at least one diagnostic, when the program is refused.
std::unique_ptr<Program> Load(const std::string& text, const std::string& fileName,
                              std::vector<Diagnostic>& errors);
std::unique_ptr<Program> LoadFile(const std::filesystem::path& file, std::vector<Diagnostic>& errors);

const std::vector<ActionInfo>& Actions(const Program& program);
// The NOTE statements, key and text, in file order.
const std::vector<std::pair<std::string, std::string>>& Notes(const Program& program);

// An array declared in a DATA block, as a program's sizes are shown to people.
struct DataArray {
    std::string block;  // the DATA block, as spelled
    std::string name;   // as spelled
    bool boolean = false;
    bool initialised = false;  // a constant: its data is in the file
    std::uint32_t length = 0;  // bits of a BOOLEAN array, values of an INTEGER array
    int line = 0;
};
// The arrays of every DATA block, in declaration order.
std::vector<DataArray> DataArrays(const Program& program);

// The bounds of one play (docs/stapl-rules.md, "Runtime faults"): a play that would pass one stops
// with its fault (clock-limit, step-limit, time-limit, output-limit). The defaults hold the largest
// program gadro writes many times over (the large die's PROGRAM: about 50 million clocks).
struct PlayLimits {
    std::uint64_t clocks = std::uint64_t{1} << 30;  // TCK cycles
    std::uint64_t steps = std::uint64_t{1} << 28;   // statements executed
    std::uint64_t seconds = 600;                    // wall time
    std::uint64_t outputBytes = 1 << 20;            // PRINT and EXPORT text, each line one byte more
};

struct PlayOptions {
    std::string action;
    std::set<std::string> skipRecommended;  // RECOMMENDED procedures left out
    std::set<std::string> runOptional;      // OPTIONAL procedures that run
    bool skipWaits = false;                 // WAIT clocks its cycles but never calls Delay
};

struct PlayResult {
    // The EXIT code, or 0 when the action's last procedure returned. Meaningless when fault is set.
    int exitCode = 0;
    bool faulted = false;  // a runtime fault (index out of bounds, ...) stopped the play
    Diagnostic fault;
    std::vector<std::string> printed;                            // PRINT lines in order
    std::vector<std::pair<std::string, std::string>> exported;  // EXPORT key and value text
    std::uint64_t clocks = 0;                                    // TCK cycles driven
};

// Plays one action of a loaded program from a fresh variable state. An unknown action is a fault.
PlayResult Play(const Program& program, const PlayOptions& options, JtagPort& port,
                const PlayLimits& limits = PlayLimits());

}  // namespace stapl
