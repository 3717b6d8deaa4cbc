#pragma once
// The layout half of the SVF check (docs/svf-rules.md): reads an SVF text line by line, refuses
// every departure from the layout gadro writes (characters, line length, comments on lines of their
// own, one statement per line, one blank between words and before every value, upper case) and
// hands the statements on as words for the statement rules of SvfCheck.cpp.
#include <string>
#include <vector>

#include "StaplPlayer.h"

namespace gadrotool::svf {

// The rule names that docs/svf-rules.md lists.
inline constexpr char kRuleCharacters[] = "svf-characters";
inline constexpr char kRuleLineLength[] = "svf-line-length";
inline constexpr char kRuleComment[] = "svf-comment";
inline constexpr char kRuleStatementLine[] = "svf-statement-line";
inline constexpr char kRuleBlank[] = "svf-blank";
inline constexpr char kRuleCase[] = "svf-case";
inline constexpr char kRuleSyntax[] = "svf-syntax";
inline constexpr char kRuleFieldOrder[] = "svf-field-order";
inline constexpr char kRuleNumber[] = "svf-number";
inline constexpr char kRuleScan[] = "svf-scan";
inline constexpr char kRuleHeader[] = "svf-header";
inline constexpr char kRuleEnd[] = "svf-end";

// The longest line SVF allows, line feed not counted.
inline constexpr std::size_t kMaxLineLength = 256;

struct Word {
  std::string text;  // upper case; a value is "(" and its characters without blanks and ")"
  int line = 0;
  bool value = false;
};

struct Statement {
  std::vector<Word> words;  // without the closing ';'
  int line = 0;
};

struct CommentLine {
  int line = 0;
  std::string text;  // after the '!'
};

struct ReadText {
  std::vector<Statement> statements;
  std::vector<CommentLine> leadingComments;  // the comment lines before the first statement
  bool cutShort = false;                     // the text ends inside a statement or a value
  bool endsWithLineFeed = true;
  int lineCount = 0;
};

ReadText ReadSvfText(const std::string& text, const std::string& fileName, std::vector<stapl::Diagnostic>& problems);

}  // namespace gadrotool::svf
