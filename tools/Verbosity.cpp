#include "Verbosity.h"

namespace gadrotool {

namespace {

enum class Level { kQuiet, kNormal, kVerbose };

Level& RunLevel() {
  static Level level = Level::kNormal;
  return level;
}

}  // namespace

bool Quiet() { return RunLevel() == Level::kQuiet; }
bool Verbose() { return RunLevel() == Level::kVerbose; }

void AddVerbosityFlags(CLI::App& command) {
  command.add_flag_callback("-q,--quiet", [] { RunLevel() = Level::kQuiet; },
                            "Print no summary: only errors, the problems check finds, and a --json document");
  command.add_flag_callback("-v,--verbose", [] { RunLevel() = Level::kVerbose; },
                            "Also print what the command reads (see docs/command-line.md)");
}

}  // namespace gadrotool
