#pragma once
// What our STAPL player (player/) cannot judge in a program gadro wrote, since it knows neither
// the device nor the algorithm template; the language and the portable rules are the player's:
// - IRSCAN shifts the 8-bit instruction register (PREIR/POSTIR padding is added by the player),
//   and each DRSCAN shifts the data register length of the instruction scanned before it;
// - every exit code is one the template declares;
// - no "?name?" template parameter is left, in strings and comments either.
// Scan lengths and exit codes are read as literals: anything else is reported as unchecked, so that
// a template cannot slip past these checks by computing them.
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StaplStructure.h"

namespace staplcheck {

// Data register length of each instruction, as the SVF writer shifts them; an empty set means the
// instruction selects no data register to shift. 01 (SAMPLE/PRELOAD) is the die's boundary-scan
// register, of any length; A3 is 44 bits, 56 on KORVAS dies.
inline const std::map<std::string, std::set<int>>& DataRegisterLengths() {
  static const std::map<std::string, std::set<int>> table = {
      {"01", {-1}},   {"0A", {128}}, {"0C", {128}}, {"0D", {128}}, {"0F", {32}},  {"80", {18}},
      {"81", {}},     {"83", {}},    {"84", {5}},   {"85", {23}},  {"87", {2}},   {"89", {26}},
      {"8B", {128}},  {"8C", {}},    {"8D", {2}},   {"8E", {2}},   {"91", {128}}, {"92", {128}},
      {"9B", {128}},  {"9C", {128}}, {"9D", {128}}, {"9F", {3}},   {"A3", {44, 56}},
      {"A5", {128}},  {"A6", {128}}, {"A7", {128}}, {"A8", {128}}, {"B7", {35}},  {"B8", {35}},
      {"B9", {32}},   {"BA", {5}},   {"DD", {128}}, {"DF", {128}},
  };
  return table;
}

// The exit codes an algorithm template declares (its ecValue elements).
inline std::set<int> TemplateExitCodes(const std::string& templateXml) {
  std::set<int> codes;
  const std::string open = "<ecValue>";
  for (auto at = templateXml.find(open); at != std::string::npos; at = templateXml.find(open, at + 1)) {
    codes.insert(std::atoi(templateXml.c_str() + at + open.size()));
  }
  return codes;
}

namespace semantics {

enum class Kind { Name, Number, Hex, Binary, String, Op };

struct Token {
  Kind kind;
  std::string text;  // literals without their "$"/"#" prefix
};

inline std::vector<Token> Tokens(const std::string& s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 1;
      tokens.push_back({Kind::String, s.substr(i, stop - i)});
      i = stop;
    } else if (c == '$' || c == '#') {
      std::size_t j = i + 1;
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) ++j;
      tokens.push_back({c == '$' ? Kind::Hex : Kind::Binary, s.substr(i + 1, j - i - 1)});
      i = j;
    } else if (isName(c)) {
      std::size_t j = i;
      while (j < s.size() && isName(s[j])) ++j;
      if (std::isdigit(static_cast<unsigned char>(c))) {
        tokens.push_back({Kind::Number, s.substr(i, j - i)});
      } else {
        if (j < s.size() && s[j] == '$') ++j;  // CHR$
        tokens.push_back({Kind::Name, s.substr(i, j - i)});
      }
      i = j;
    } else {
      static const char* const pairs[] = {"..", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
      std::string op(1, c);
      for (const char* pair : pairs) {
        if (s.compare(i, 2, pair) == 0) op = pair;
      }
      tokens.push_back({Kind::Op, op});
      i += op.size();
    }
  }
  return tokens;
}

using Range = std::vector<Token>;

inline Range Slice(const Range& tokens, std::size_t from, std::size_t to) {
  if (from >= tokens.size() || from >= to) return {};
  return Range(tokens.begin() + static_cast<long>(from), tokens.begin() + static_cast<long>(std::min(to, tokens.size())));
}

// Splits at commas outside brackets and parentheses.
inline std::vector<Range> SplitArgs(const Range& tokens) {
  std::vector<Range> args(1);
  int depth = 0;
  for (const Token& t : tokens) {
    if (t.kind == Kind::Op && (t.text == "(" || t.text == "[")) ++depth;
    if (t.kind == Kind::Op && (t.text == ")" || t.text == "]")) --depth;
    if (t.kind == Kind::Op && t.text == "," && depth == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(t);
    }
  }
  return args;
}

// The value of a decimal literal; nullopt for any other expression.
inline std::optional<long long> Literal(const Range& tokens) {
  if (tokens.size() != 1 || tokens[0].kind != Kind::Number || tokens[0].text.size() > 18) return std::nullopt;
  for (char c : tokens[0].text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stoll(tokens[0].text);
}

// The statement an "IF (...) THEN" guards, and the guard itself ("" when there is none).
inline std::pair<Range, std::string> Guarded(const Range& tokens, const std::string& s) {
  if (tokens.empty() || tokens[0].text != "IF") return {tokens, ""};
  std::size_t then = 0;
  while (then < tokens.size() && tokens[then].text != "THEN") ++then;
  const auto at = s.find("THEN");
  return {Slice(tokens, then + 1, tokens.size()), at == std::string::npos ? s : s.substr(0, at + 4)};
}

class Checker {
 public:
  Checker(const std::string& text, const std::set<int>& exitCodes) : text_(text), exitCodes_(exitCodes) {}

  std::string Run() {
    problems_ << UnresolvedParameter(text_);
    Collect();
    for (const Procedure& procedure : procedures_) CheckProcedure(procedure);
    CheckExitVariables();
    return problems_.str();
  }

 private:
  struct Statement {
    std::string text;  // labels removed
    Range tokens;
  };
  struct Procedure {
    std::string name;
    std::vector<Statement> statements;
  };
  struct Assignment {
    std::optional<long long> value;
    std::string statement;
  };
  // Instructions that may be in the instruction register; unknown when nothing was scanned yet.
  // A scan under the same IF condition as an earlier instruction scan sees that instruction.
  struct IrState {
    bool known = false;
    std::set<std::string> codes;
    std::map<std::string, std::set<std::string>> byCondition;
  };

  static std::string StripLabels(std::string s) {
    while (true) {
      const auto colon = s.find(':');
      const auto quote = s.find('"');
      if (colon == std::string::npos || (quote != std::string::npos && quote < colon)) break;
      if (Words(s.substr(0, colon)).size() != 1) break;
      s = s.substr(colon + 1);
      s.erase(0, s.find_first_not_of(' '));
    }
    return s;
  }

  void Collect() {
    enum class Open { None, Data, Procedure } open = Open::None;
    for (const std::string& raw : Statements(text_)) {
      const std::string s = StripLabels(raw);
      const Range tokens = Tokens(s);
      if (tokens.empty()) continue;
      const std::string& keyword = tokens[0].text;
      if (keyword == "DATA") {
        open = Open::Data;
      } else if (keyword == "PROCEDURE" && tokens.size() >= 2) {
        open = Open::Procedure;
        procedures_.push_back({tokens[1].text, {}});
      } else if (keyword == "ENDDATA" || keyword == "ENDPROC") {
        open = Open::None;
      } else if (open != Open::None) {
        RecordAssignment(tokens, s);
        if (open == Open::Procedure) procedures_.back().statements.push_back({s, tokens});
      }
    }
    for (const Procedure& procedure : procedures_) proceduresByName_[procedure.name] = &procedure;
  }

  // Every value a scalar is given, by declaration or assignment, to tell the codes an EXIT of it
  // may return.
  void RecordAssignment(const Range& statement, const std::string& s) {
    const Range tokens = Guarded(statement, s).first;
    const std::size_t name = !tokens.empty() && tokens[0].text == "INTEGER" ? 1 : 0;
    if (tokens.size() < name + 3 || tokens[name].kind != Kind::Name || tokens[name + 1].text != "=") return;
    assignments_[tokens[name].text].push_back({Literal(Slice(tokens, name + 2, tokens.size())), s});
  }

  // How a procedure leaves the instruction register: unchanged (nullopt) or set to these codes.
  std::optional<std::set<std::string>> Effect(const std::string& name, std::set<std::string>& visiting) {
    const auto found = proceduresByName_.find(name);
    if (found == proceduresByName_.end() || !visiting.insert(name).second) return std::nullopt;
    std::optional<std::set<std::string>> codes;
    for (const Statement& statement : found->second->statements) {
      const auto [tokens, condition] = Guarded(statement.tokens, statement.text);
      if (tokens.empty()) continue;
      std::optional<std::set<std::string>> next;
      if (tokens[0].text == "IRSCAN") {
        next = std::set<std::string>{InstructionOf(SplitArgs(Slice(tokens, 1, tokens.size())))};
      } else if (tokens[0].text == "CALL" && tokens.size() > 1) {
        next = Effect(tokens[1].text, visiting);
      }
      if (!next) continue;
      if (!condition.empty() && codes) {
        codes->insert(next->begin(), next->end());
      } else {
        codes = next;
      }
    }
    visiting.erase(name);
    return codes;
  }

  // The instruction an IRSCAN shifts, "?" when its data is not a hexadecimal literal.
  static std::string InstructionOf(const std::vector<Range>& args) {
    return args.size() > 1 && args[1].size() == 1 && args[1][0].kind == Kind::Hex ? args[1][0].text : "?";
  }

  void CheckProcedure(const Procedure& procedure) {
    const std::string where = "PROCEDURE " + procedure.name;
    IrState ir;
    for (const Statement& statement : procedure.statements) {
      const auto [tokens, condition] = Guarded(statement.tokens, statement.text);
      if (tokens.empty()) continue;
      const std::string& keyword = tokens[0].text;
      const std::vector<Range> args = SplitArgs(Slice(tokens, 1, tokens.size()));
      if (keyword == "EXIT") {
        CheckExit(args[0], where, statement.text);
      } else if (keyword == "CALL" && tokens.size() > 1) {
        std::set<std::string> visiting;
        if (auto codes = Effect(tokens[1].text, visiting)) SetIr(ir, *codes, condition);
      } else if (keyword == "IRSCAN" || keyword == "DRSCAN") {
        CheckScan(keyword, args, where, statement.text, condition, ir);
      }
    }
  }

  static void SetIr(IrState& ir, const std::set<std::string>& codes, const std::string& condition) {
    if (condition.empty()) {
      ir.byCondition.clear();
    } else {
      ir.byCondition[condition] = codes;
    }
    if (!condition.empty() && ir.known) {
      ir.codes.insert(codes.begin(), codes.end());
    } else {
      ir.known = true;
      ir.codes = codes;
    }
  }

  void CheckExit(const Range& code, const std::string& where, const std::string& s) {
    if (const auto value = Literal(code)) {
      if (!exitCodes_.count(static_cast<int>(*value))) problems_ << where << ": EXIT " << *value << " is not a declared exit code\n";
    } else if (code.size() == 1 && code[0].kind == Kind::Name) {
      exitVariables_.emplace(code[0].text, where);
    } else {
      problems_ << where << ": EXIT code that cannot be checked: " << s << "\n";
    }
  }

  void CheckExitVariables() {
    for (const auto& [name, where] : exitVariables_) {
      const auto given = assignments_.find(name);
      if (given == assignments_.end()) {
        problems_ << where << ": EXIT " << name << " is never given a code\n";
        continue;
      }
      for (const Assignment& assignment : given->second) {
        if (!assignment.value) {
          problems_ << where << ": EXIT " << name << " may take a code that cannot be checked: " << assignment.statement << "\n";
        } else if (!exitCodes_.count(static_cast<int>(*assignment.value))) {
          problems_ << where << ": EXIT " << name << " may be " << *assignment.value << ", not a declared exit code\n";
        }
      }
    }
  }

  void CheckScan(const std::string& keyword, const std::vector<Range>& args, const std::string& where,
                 const std::string& s, const std::string& condition, IrState& ir) {
    const auto length = Literal(args[0]);
    if (!length) {
      problems_ << where << ": " << keyword << " length that cannot be checked: " << s << "\n";
      return;
    }
    if (keyword == "IRSCAN") {
      if (*length != 8) problems_ << where << ": IRSCAN of " << *length << " bits, the instruction register has 8\n";
      const std::string code = InstructionOf(args);
      if (code == "?") {
        problems_ << where << ": IRSCAN data that cannot be checked: " << s << "\n";
      } else if (!DataRegisterLengths().count(code)) {
        problems_ << where << ": unknown instruction $" << code << "\n";
      }
      SetIr(ir, {code}, condition);
      return;
    }
    if (!ir.known) {
      problems_ << where << ": DRSCAN with no instruction scanned before it: " << s << "\n";
      return;
    }
    const auto sameCondition = ir.byCondition.find(condition);
    for (const std::string& code : sameCondition != ir.byCondition.end() ? sameCondition->second : ir.codes) {
      const auto entry = DataRegisterLengths().find(code);
      if (entry == DataRegisterLengths().end()) continue;  // reported at its IRSCAN
      if (entry->second.count(-1)) continue;
      if (!entry->second.count(static_cast<int>(*length))) {
        problems_ << where << ": DRSCAN " << *length << " after instruction $" << code << " (data register of ";
        if (entry->second.empty()) problems_ << "none";
        for (int n : entry->second) problems_ << n << " ";
        problems_ << "bits)\n";
      }
    }
  }

  const std::string& text_;
  const std::set<int>& exitCodes_;
  std::ostringstream problems_;
  std::vector<Procedure> procedures_;
  std::map<std::string, const Procedure*> proceduresByName_;
  std::map<std::string, std::vector<Assignment>> assignments_;
  std::multimap<std::string, std::string> exitVariables_;
};

}  // namespace semantics

// Problems found, one per line; empty when the program fits the device and the template.
inline std::string CheckSemantics(const std::string& text, const std::set<int>& exitCodes) {
  return semantics::Checker(text, exitCodes).Run();
}

}  // namespace staplcheck
