#pragma once
// The check of an SVF file that `gadro check` and `gadro info` run: every rule of docs/svf-rules.md,
// the narrow form of SVF that gadro writes so that every common player plays its files alike.
// SvfReader.cpp judges the layout (characters, line length, comments, one statement per line,
// blanks, case); SvfCheck.cpp the statements, field order, number forms, scan values, the header
// of "! KEY: value" comment lines the file starts with, and its end (STATE RESET;).
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "StaplPlayer.h"

namespace gadrotool {

struct SvfReport {
  // The header comment lines ("! CREATOR: gadro 8.4"), key and value, in file order.
  std::vector<std::pair<std::string, std::string>> header;
  std::map<std::string, int> statements;  // statements of each command ("SDR", "RUNTEST", ...)
  int irLength = 0;                       // the SIR length, 0 without SIR
  // Every fault found, in line order, each with the name of its rule in docs/svf-rules.md.
  std::vector<stapl::Diagnostic> problems;
};

// Reads and checks the whole file; a file that cannot be read is one problem at line 0.
SvfReport CheckSvfFile(const std::filesystem::path& file);
SvfReport CheckSvfText(const std::string& text, const std::string& fileName);

// True for the names that mark an SVF file (".svf", any case); other files are STAPL programs.
bool IsSvfFileName(const std::filesystem::path& file);

}  // namespace gadrotool
