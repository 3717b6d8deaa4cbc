#pragma once
// -q/--quiet and -v/--verbose, which every command takes: quiet prints no summary, only the errors
// (and the problems `check` finds) and a --json document; verbose adds what the command reads.
#include <CLI/CLI.hpp>

namespace gadrotool {

bool Quiet();
bool Verbose();
// Adds both flags to a command; the last one given counts.
void AddVerbosityFlags(CLI::App& command);

}  // namespace gadrotool
