// The reserved words of the language: statement keywords, the words that stand inside statements,
// the JTAG state names and the built-in functions. None of them may name a variable, label,
// procedure, data block or action.
#pragma once

#include <string>

namespace stapl {

bool IsKeyword(const std::string& upperName);

}  // namespace stapl
