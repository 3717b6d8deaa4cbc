#pragma once
// Structural check of a STAPL program as our templates write it: statements split at ";" outside
// strings, comments (') removed; notes first; DATA/ENDDATA and PROCEDURE/ENDPROC balanced and
// unnested; every procedure an ACTION lists or a CALL names is defined, every USES names a data
// block, every GOTO target is a label of its procedure; no unresolved "?name?" parameter; and the
// CRC statement last.
// Only the chain file is still held to Check, until the chain template loads in our STAPL player.
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace staplcheck {

inline std::vector<std::string> Statements(const std::string& text) {
  std::vector<std::string> statements;
  std::string current;
  bool inString = false;
  bool inComment = false;
  for (char c : text) {
    if (inComment) {
      if (c == '\n') inComment = false;
      continue;
    }
    if (c == '"') inString = !inString;
    if (!inString && c == '\'') {
      inComment = true;
      continue;
    }
    if (!inString && c == ';') {
      statements.push_back(current);
      current.clear();
      continue;
    }
    current += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  }
  std::string rest;
  for (char c : current) {
    if (!std::isspace(static_cast<unsigned char>(c))) rest += c;
  }
  if (!rest.empty()) statements.push_back("<unterminated> " + current);
  for (std::string& s : statements) {
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    s = first == std::string::npos ? "" : s.substr(first, last - first + 1);
  }
  return statements;
}

inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
    } else {
      if (!word.empty()) words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A "?name?" template parameter left in the text, strings and comments included; empty when none.
inline std::string UnresolvedParameter(const std::string& text) {
  const auto at = text.find('?');
  return at == std::string::npos ? "" : "unresolved parameter near: " + text.substr(at, 40) + "\n";
}

// Problems found, one per line; empty when the program is well-formed.
inline std::string Check(const std::string& text) {
  std::ostringstream problems;
  problems << UnresolvedParameter(text);
  const std::vector<std::string> statements = Statements(text);
  std::set<std::string> procedures, dataBlocks;
  std::vector<std::pair<std::string, std::string>> needProcedures;  // (name, where)
  std::vector<std::pair<std::string, std::string>> needData;
  std::string openBlock, openName;
  std::set<std::string> labels, gotos;
  bool notesDone = false;
  bool sawCrc = false;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::string s = statements[i];
    if (s.empty()) continue;
    if (sawCrc) problems << "statement after the CRC statement: " << s << "\n";
    // Labels end with ':' before the statement.
    while (true) {
      const auto colon = s.find(':');
      const auto quote = s.find('"');
      if (colon == std::string::npos || (quote != std::string::npos && quote < colon)) break;
      const std::string label = s.substr(0, colon);
      if (Words(label).size() != 1) break;
      labels.insert(Words(label)[0]);
      s = s.substr(colon + 1);
      s.erase(0, s.find_first_not_of(' '));
    }
    if (s.empty()) continue;
    const std::vector<std::string> words = Words(s);
    const std::string keyword = words.empty() ? "" : words[0];
    if (keyword == "NOTE") {
      if (notesDone) problems << "NOTE after the header: " << s << "\n";
      continue;
    }
    notesDone = true;
    if (keyword == "ACTION") {
      const auto eq = s.find('=');
      if (eq == std::string::npos) {
        problems << "ACTION without procedures: " << s << "\n";
        continue;
      }
      for (const std::string& w : Words(s.substr(eq + 1))) {
        if (w != "OPTIONAL" && w != "RECOMMENDED") needProcedures.emplace_back(w, words[1]);
      }
    } else if (keyword == "DATA" || keyword == "PROCEDURE") {
      if (!openBlock.empty()) problems << keyword << " inside " << openBlock << " " << openName << "\n";
      if (words.size() < 2) {
        problems << "unnamed " << keyword << "\n";
        continue;
      }
      openBlock = keyword;
      openName = words[1];
      auto& names = keyword == "DATA" ? dataBlocks : procedures;
      if (!names.insert(openName).second) problems << "duplicate " << keyword << " " << openName << "\n";
      if (keyword == "PROCEDURE" && words.size() > 2) {
        if (words[2] != "USES") {
          problems << "PROCEDURE " << openName << ": expected USES\n";
        } else {
          for (std::size_t w = 3; w < words.size(); ++w) needData.emplace_back(words[w], openName);
        }
      }
      labels.clear();
      gotos.clear();
    } else if (keyword == "ENDDATA" || keyword == "ENDPROC") {
      if (openBlock != (keyword == "ENDDATA" ? "DATA" : "PROCEDURE")) {
        problems << keyword << " without its block\n";
      }
      for (const std::string& target : gotos) {
        if (!labels.count(target)) problems << "PROCEDURE " << openName << ": GOTO " << target << " undefined\n";
      }
      openBlock.clear();
    } else if (keyword == "CRC") {
      if (words.size() != 2 || words[1].size() != 4) problems << "malformed CRC statement: " << s << "\n";
      sawCrc = true;
    } else if (openBlock.empty()) {
      problems << "statement outside a block: " << s << "\n";
    }
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
      if (words[w] == "CALL") needProcedures.emplace_back(words[w + 1], openName);
      if (words[w] == "GOTO") gotos.insert(words[w + 1]);
    }
  }
  if (!openBlock.empty()) problems << openBlock << " " << openName << " not closed\n";
  if (!sawCrc) problems << "no CRC statement\n";
  for (const auto& [name, where] : needProcedures) {
    if (!procedures.count(name)) problems << where << ": procedure " << name << " undefined\n";
  }
  for (const auto& [name, where] : needData) {
    // A USES list names the data blocks a procedure reads and the procedures it calls.
    if (!dataBlocks.count(name) && !procedures.count(name))
      problems << where << ": USES " << name << ", neither a data block nor a procedure\n";
  }
  return problems.str();
}

}  // namespace staplcheck
