#pragma once
// The check of an SVF file that `gadro check` and `gadro info` run: every rule of docs/svf-rules.md,
// the narrow form of SVF that gadro writes so that every common player plays its files alike.
// SvfReader.cpp judges the layout (characters, line length, comments, one statement per line,
// blanks, case); SvfCheck.cpp the statements, field order, number forms, scan values, the header
// of "! KEY: value" comment lines the file starts with, and its end (STATE RESET;).
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StaplPlayer.h"

namespace gadrotool {

struct SvfReport {
  // The header comment lines ("! CREATOR: gadro 8.4"), key and value, in file order.
  std::vector<std::pair<std::string, std::string>> header;
  // Statements of each SVF command ("SDR", "RUNTEST", ...); a word that is no SVF command is a
  // problem, and not counted here.
  std::map<std::string, int> statements;
  int irLength = 0;  // the SIR length, 0 without SIR
  // The faults found, in line order, each with the name of its rule in docs/svf-rules.md: the
  // first svf::kMaxProblems of them (SvfReader.h), then, when there were more, one "more-problems"
  // problem that counts the others.
  std::vector<stapl::Diagnostic> problems;
};

// Reads and checks the whole file, a statement at a time, in bounded memory; a file that cannot be
// read, is no regular file or is larger than svf::kMaxFileBytes is one problem at line 0.
SvfReport CheckSvfFile(const std::filesystem::path& file);
// The same check of a text in memory, handed to the reader in pieces of pieceBytes (0: whole), as
// a file is read: the report does not depend on where the pieces end.
SvfReport CheckSvfText(std::string_view text, const std::string& fileName, std::size_t pieceBytes = 0);

// True for the names that mark an SVF file (".svf", any case); other files are STAPL programs.
bool IsSvfFileName(const std::filesystem::path& file);

}  // namespace gadrotool
