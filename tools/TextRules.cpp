#include "TextRules.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace gadrojob {

bool MayHoldKeyText(const std::string& text) {
  int run = 0;
  for (char c : text) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 8) return true;
  }
  return false;
}

std::string PrintableName(const std::string& name) {
  return MayHoldKeyText(name) ? std::string("(a name like a key text, not shown)") : name;
}

std::string UncarriableText(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"') continue;
    const std::string where = " at character " + std::to_string(i + 1);
    switch (c) {
      case '"': return "a double quote" + where;
      case '\n': return "a line feed" + where;
      case '\r': return "a carriage return" + where;
      case '\t': return "a tab" + where;
      default: {
        char code[32];
        std::snprintf(code, sizeof code, "the character code 0x%02X", c);
        return code + where;
      }
    }
  }
  return std::string();
}

std::string StaplNameKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string StaplNameProblem(const std::string& name) {
  static const std::set<std::string> reserved = {
      "ACTION", "BOOLEAN", "CALL", "CAPTURE", "COMPARE", "CRC", "CYCLES", "DATA", "DRSCAN", "DRSTOP", "ENDDATA",
      "ENDPROC", "EXIT", "EXPORT", "FOR", "FREQUENCY", "GOTO", "IF", "INTEGER", "IRSCAN", "IRSTOP", "LET", "NEXT",
      "NOTE", "OPTIONAL", "POP", "POSTDR", "POSTIR", "PREDR", "PREIR", "PRINT", "PROCEDURE", "PUSH", "RECOMMENDED",
      "STATE", "STEP", "THEN", "TO", "TRST", "USEC", "USES", "VECTOR", "VMAP", "WAIT", "ABS", "BOOL", "CEIL", "CHR$",
      "FLOOR", "INT", "LOG2", "SQRT", "RESET", "IDLE", "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE",
      "DREXIT2", "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE"};
  if (name.empty()) return "an empty name";
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return "a name starts with a letter";
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return "a name holds only letters, digits and underscores";
  }
  if (name.size() > 32) return "a name has at most 32 characters, this one " + std::to_string(name.size());
  if (reserved.count(StaplNameKey(name))) return "a word of the STAPL language is no name";
  return std::string();
}

}  // namespace gadrojob
