#pragma once
// The errors of one run of the gadro command. Each error is one record: printed as text where it
// is found, and kept for the run's JSON document, so that a build flow reads the same facts as the
// user (the file, the line, the key or the rule, the message).
#include <cstdint>
#include <string>
#include <vector>

#include "Json.h"

namespace gadrotool {

struct ErrorRecord {
  // What failed, for build flows: "command line", "job", "chain", "settings", "input", "output",
  // "generation", "library", "check", "play".
  std::string kind;
  std::string context;  // e.g. "device 2 (target ID 7)" of a chain; empty when none
  std::string file;     // the file at fault; empty when none
  std::uint32_t line = 0;    // 0 when the fault has no line
  std::uint32_t column = 0;  // 0 when not known
  std::string key;      // the job or chain key at fault ("core.file"), or empty
  std::string rule;     // the rule broken (`gadro check`), or empty
  std::string message;

  // "context: file:line:column: key: message [rule]", each part only when set.
  std::string Text() const;
};

// Prints lead and the record's text as one line on standard error, and keeps the record.
void ReportError(const std::string& lead, ErrorRecord record);
// Keeps a record whose text went elsewhere (a problem printed on standard output, a library message).
void KeepError(ErrorRecord record);
// The records kept so far, in order.
const std::vector<ErrorRecord>& ReportedErrors();

// {"kind", "context"?, "file", "line", "column"?, "key" or "rule", "message"} for each record; file
// and line are null when the error has none.
Json ErrorsJson(const std::vector<ErrorRecord>& records);

}  // namespace gadrotool
