#pragma once
// How a command of the gadro program ends. Each command returns one outcome; main prints its error
// on standard error, then its --json document, and exits with its status. No command prints its
// final error line or chooses the exit itself.
#include <functional>
#include <optional>
#include <string>

#include "ErrorRecord.h"
#include "Json.h"

namespace gadrotool {

// The exit statuses of docs/command-line.md.
constexpr int kExitSuccess = 0;
constexpr int kExitRunFailed = 1;  // the run failed: generation, writing, a file not sound, a play
constexpr int kExitInvalid = 2;    // invalid command line, job, chain, settings, input or bundle

struct CommandOutcome {
  int status = kExitSuccess;
  // Why the run failed, printed as lead and the record's text and kept for the document; none when
  // the reasons were printed as they were found (the problems of each file).
  std::optional<ErrorRecord> error;
  std::string lead;  // "gadro chain: "
  // Whether the command line asked for one JSON document on standard output.
  bool json = false;
  // The run's own document, built once the error is kept, so that its errors hold it. A failed run
  // without one prints the failed run's document (PrintFailedRunJson).
  std::function<Json()> document;
};

CommandOutcome Succeeded();
// A failure whose reasons were printed as they were found.
CommandOutcome Failed(int status);
CommandOutcome Failed(int status, std::string lead, ErrorRecord error);
// outcome with its document, a value already built.
CommandOutcome WithDocument(CommandOutcome outcome, Json document);

}  // namespace gadrotool
