// The SVF check of `gadro check` and `gadro info`: any text gives a report whose problems are
// few, in line order, named by a documented rule, and printable as they are; and the report is
// the same whether the text is read whole, from a file, or in pieces of a few bytes.
#include <algorithm>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "SvfCheck.h"
#include "SvfReader.h"

namespace {

const std::set<std::string> kRules = {
    gadrotool::svf::kRuleCharacters, gadrotool::svf::kRuleLineLength, gadrotool::svf::kRuleComment,
    gadrotool::svf::kRuleStatementLine, gadrotool::svf::kRuleBlank, gadrotool::svf::kRuleCase,
    gadrotool::svf::kRuleSyntax, gadrotool::svf::kRuleFieldOrder, gadrotool::svf::kRuleNumber,
    gadrotool::svf::kRuleScan, gadrotool::svf::kRuleHeader, gadrotool::svf::kRuleEnd};

// A message short enough to read, with no byte that could drive a terminal.
void ExpectPrintable(const std::string& message) {
  if (message.size() > 512) gadrofuzz::Fail("a message of " + std::to_string(message.size()) + " characters");
  for (char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      gadrofuzz::Fail("a message with an unescaped byte: " + message);
  }
}

std::string Described(const gadrotool::SvfReport& report) {
  std::string text = "IR " + std::to_string(report.irLength) + "\n";
  for (const auto& problem : report.problems) text += problem.ToString() + "\n";
  for (const auto& [key, value] : report.header) text += "header " + key + ": " + value + "\n";
  for (const auto& [command, count] : report.statements) text += command + " " + std::to_string(count) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = gadrofuzz::WriteInput("program.svf", data, size);
  const gadrotool::SvfReport whole = gadrotool::CheckSvfText(text, path);
  // At most kMaxProblems in line order, then, only when the list is full, the one that counts the others.
  std::size_t listed = whole.problems.size();
  if (listed > 0 && whole.problems.back().rule == "more-problems") {
    if (--listed != gadrotool::svf::kMaxProblems || whole.problems.back().unlisted == 0)
      gadrofuzz::Fail("problems counted but not listed while there was room for them:\n" + Described(whole));
  }
  if (listed > gadrotool::svf::kMaxProblems) gadrofuzz::Fail("more problems listed than the bound");
  int lastLine = 0;
  for (std::size_t i = 0; i < whole.problems.size(); ++i) {
    const auto& problem = whole.problems[i];
    ExpectPrintable(problem.message);
    if (i == listed) break;
    if (problem.line < lastLine) gadrofuzz::Fail("problems out of line order:\n" + Described(whole));
    lastLine = problem.line;
    if (kRules.count(problem.rule) == 0) gadrofuzz::Fail("a problem with an undocumented rule: " + problem.rule);
  }
  if (whole.problems.empty()) {
    // A sound file holds printable ASCII lines only, and its header has what info shows.
    for (char c : text) {
      if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E))
        gadrofuzz::Fail("a file with a control character passed as sound");
    }
    if (whole.header.empty() || whole.statements.empty()) gadrofuzz::Fail("a sound file without header or statements");
  }
  const std::string expected = Described(whole);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    if (Described(gadrotool::CheckSvfText(text, path, piece)) != expected)
      gadrofuzz::Fail("pieces of " + std::to_string(piece) + " bytes give another report");
  }
  if (Described(gadrotool::CheckSvfFile(path)) != expected) gadrofuzz::Fail("the file gives another report than its text");
  return 0;
}
