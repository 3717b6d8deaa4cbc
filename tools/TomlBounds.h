#pragma once
// Bounds of the TOML text of a job or chain file, checked before the TOML parser sees it: the parser
// builds a nested table for each part of a dotted key by recursion, so a key of thousands of parts
// overflows the stack (documented in docs/job-file.md).
#include <cstddef>
#include <string>

namespace gadrojob {

// A dotted key ("a.b.c", also in a table header) has at most this many parts.
constexpr std::size_t kMaxTomlKeyParts = 16;
// Arrays, inline tables and table headers nest at most this deep.
constexpr std::size_t kMaxTomlNesting = 16;

struct TomlBoundFault {
  std::size_t line = 0;    // counted from 1; 0: within the bounds
  std::size_t column = 0;  // counted from 1
  std::string what;
};

// The first place where text goes past a bound. Strings and comments are skipped as TOML writes
// them; a text that is no TOML is left to the parser's own messages.
TomlBoundFault FindTomlBoundFault(const std::string& text);

}  // namespace gadrojob
