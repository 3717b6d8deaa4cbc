// A STAPL program, read by our player's reader and checker, and each action of a program it loads
// played into a port that answers TDO from the clocks, under small play bounds. A refusal names the
// file, and a line only where the reader's bound on problems did not cut the list.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "StaplPlayer.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "gadro fuzz check failed: %s\n", what.c_str());
  std::abort();
}

// TDO from a counter of the clocks, so that captures and compares see both values.
class CountingPort : public stapl::JtagPort {
 public:
  bool Clock(bool tms, bool tdi) override {
    ++m_clocks;
    return ((m_clocks * 0x9E3779B97F4A7C15ULL) >> 63) != 0 || (tms && tdi);
  }
  void ClockRepeat(bool, bool, std::uint64_t count) override { m_clocks += count; }

 private:
  std::uint64_t m_clocks = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<stapl::Diagnostic> problems;
  const auto program = stapl::Load(text, "fuzz.stp", problems);
  if (!program) {
    if (problems.empty()) Fail("a program refused without a problem");
    if (problems.size() > 101) Fail("more than 100 problems listed: " + std::to_string(problems.size()));
    for (const stapl::Diagnostic& problem : problems) {
      if (problem.file != "fuzz.stp" || problem.rule.empty() || problem.message.empty()) {
        Fail("a problem without its file, rule or message: " + problem.ToString());
      }
    }
    return 0;
  }
  if (!problems.empty()) Fail("a loaded program with problems: " + problems.front().ToString());
  stapl::PlayLimits limits;
  limits.clocks = 1 << 20;
  limits.steps = 1 << 16;
  limits.seconds = 5;
  limits.outputBytes = 1 << 14;
  for (const stapl::ActionInfo& action : stapl::Actions(*program)) {
    CountingPort port;
    stapl::PlayOptions options;
    options.action = action.name;
    options.skipWaits = true;
    const stapl::PlayResult result = stapl::Play(*program, options, port, limits);
    if (result.clocks > limits.clocks) Fail("a play past its clock bound: " + std::to_string(result.clocks));
    std::uint64_t output = 0;
    for (const std::string& line : result.printed) output += line.size() + 1;
    if (output > limits.outputBytes) Fail("a play past its output bound: " + std::to_string(output));
  }
  return 0;
}
