#pragma once
// The layout half of the SVF check (docs/svf-rules.md): reads an SVF text a piece at a time, line by
// line, refuses every departure from the layout gadro writes (characters, line length, comments on
// lines of their own, one statement per line, one blank between words and before every value, upper
// case) and hands each statement on as words as soon as it is read, for the statement rules of
// SvfCheck.cpp or for a player. It holds one line and one statement, never the file: its memory is
// bounded by the bounds below (docs/svf-rules.md, "Bounds"), whatever the file holds.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bounds.h"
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

// The bounds of the reader, each checked before the memory it guards is taken. A file larger than
// kMaxFileBytes is refused by its size, unread: four times the largest file gadro writes (the
// large die's 63 MB program file). A line longer than kMaxReadLine or a statement whose words hold
// more than kMaxStatementText characters ends the reading there, with a problem naming its length.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxReadLine = std::size_t{64} << 10;
inline constexpr std::size_t kMaxStatementText = std::size_t{64} << 10;
// The most problems one file lists, as for a STAPL program: the first ones in line order; the others
// are counted by one more problem at the end of the list (rule "more-problems").
inline constexpr std::size_t kMaxProblems = stapl::bound::kProblems;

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
  std::string_view text;  // after the '!'; valid during the call it is handed to
};

// A piece of file text as a message quotes it: at most max characters, then "...", with control
// characters escaped.
std::string Shown(std::string_view text, std::size_t max = 24);

// The problems of one file, as the reader and the checker find them: the first kMaxProblems in line
// order are kept (on one line, those of the layout before those of the header, of the statement
// and of the file's end); the others are only counted. Count() counts them all.
class Problems {
 public:
  enum class Stage { kLayout, kHeader, kStatement, kEnd };

  explicit Problems(std::string fileName, std::size_t keep = kMaxProblems);
  void Add(Stage stage, int line, const char* rule, std::string_view message);
  std::size_t Count() const { return m_count; }
  // The kept problems in line order, then the one that counts the others when there are others.
  std::vector<stapl::Diagnostic> Kept() const;

 private:
  struct Entry {
    int line;
    Stage stage;
    std::size_t order;
    stapl::Diagnostic problem;
  };
  static bool Before(const Entry& a, const Entry& b);

  std::string m_file;
  std::size_t m_keep;
  std::size_t m_count = 0;
  std::vector<Entry> m_kept;  // a heap whose top is the last kept problem in line order
};

// What the reader hands its statements to, one at a time, in file order.
class StatementSink {
 public:
  virtual ~StatementSink() = default;
  // A comment line before the first statement (the file's header stands among them).
  virtual void LeadingComment(const CommentLine& comment) { (void)comment; }
  // A statement read whole; it is valid during the call.
  virtual void TakeStatement(const Statement& statement) = 0;
};

// How the text ended.
struct ReadEnd {
  bool cutShort = false;         // the text ends inside a statement or a value
  bool endsWithLineFeed = true;
  bool stopped = false;          // a bound or a read error ended the reading early
  bool anyStatement = false;
  int lineCount = 0;
};

class LineReader;

// Reads an SVF text given in pieces, split anywhere: Feed each piece, then Finish.
class Reader {
 public:
  Reader(Problems& problems, StatementSink& sink);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void Feed(std::string_view piece);
  // Ends the reading because the rest of the text cannot be had: a problem at line 0.
  void Stop(const std::string& message);
  ReadEnd Finish();

 private:
  std::unique_ptr<LineReader> m_lines;
};

// Reads the file at path through a Reader, a piece at a time: a file that is no regular file or is
// larger than kMaxFileBytes is refused unread, as a problem at line 0.
ReadEnd ReadSvfFile(const std::filesystem::path& path, Problems& problems, StatementSink& sink);

}  // namespace gadrotool::svf
