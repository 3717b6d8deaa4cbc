// The bounds of a play: each stops the play with its own fault and line, a WAIT or scan past the
// clock bound stops before it clocks, a WAIT past the time bound before it waits, and output past
// its bound is not kept.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace {

struct LimitCase {
    const char* name;
    std::string body;
    stapl::PlayLimits limits;
    const char* rule;
    int line;
};

stapl::PlayLimits With(std::uint64_t clocks, std::uint64_t steps, std::uint64_t seconds, std::uint64_t output)
{
    stapl::PlayLimits limits;
    limits.clocks = clocks;
    limits.steps = steps;
    limits.seconds = seconds;
    limits.outputBytes = output;
    return limits;
}

TEST(PlayLimits, EachBoundStopsThePlayWithItsFault)
{
    const stapl::PlayLimits defaults;
    const std::vector<LimitCase> cases = {
        {"a loop without end", "SPIN: GOTO SPIN;\n", With(defaults.clocks, 1000, 600, 1000), "step-limit", 3},
        {"a WAIT past the clock bound", "WAIT 1000 CYCLES;\n", With(999, defaults.steps, 600, 1000), "clock-limit", 3},
        {"a scan past the clock bound", "IRSCAN 8, $FF;\nDRSCAN 64, $0000000000000000;\n", With(40, defaults.steps, 600, 1000),
         "clock-limit", 4},
        {"a WAIT past the time bound", "WAIT 2000000 USEC;\n", With(defaults.clocks, defaults.steps, 1, 1000), "time-limit", 3},
        {"PRINT without end", "SPIN: PRINT \"0123456789\";\nGOTO SPIN;\n", With(defaults.clocks, defaults.steps, 600, 100),
         "output-limit", 3},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string report;
        const auto program = LoadOrReport(OneProcedure(c.body), report);
        ASSERT_NE(program, nullptr) << report;
        RecordingPort port;
        const stapl::PlayResult result = stapl::Play(*program, {"A", {}, {}, false}, port, c.limits);
        ASSERT_TRUE(result.faulted);
        EXPECT_EQ(result.fault.rule, c.rule) << result.fault.ToString();
        EXPECT_EQ(result.fault.line, c.line) << result.fault.ToString();
        EXPECT_LE(port.clocks.size(), c.limits.clocks);  // nothing clocked past the bound
        EXPECT_TRUE(port.delays.empty());                 // no wait begun past the bound
        std::uint64_t kept = 0;
        for (const std::string& line : result.printed)
            kept += line.size() + 1;
        EXPECT_LE(kept, c.limits.outputBytes);
    }
}

TEST(PlayLimits, APlayWithinEveryBoundRunsToItsEnd)
{
    std::string report;
    const auto program = LoadOrReport(OneProcedure("PRINT \"0123456789\";\nWAIT 1000 CYCLES;\n"), report);
    ASSERT_NE(program, nullptr) << report;
    RecordingPort port;
    // PRINT, WAIT and ENDPROC; 5 clocks to RESET, 1 to IDLE and the 1000 of the WAIT; 11 bytes.
    const stapl::PlayResult result = stapl::Play(*program, {"A", {}, {}, false}, port, With(1006, 3, 1, 11));
    EXPECT_FALSE(result.faulted) << result.fault.ToString();
    EXPECT_EQ(result.clocks, 1006u);
}

}  // namespace
