#pragma once
// Rules for the texts of job and chain files that reach messages or the programming files, and the
// escaping of any text from an input file that a message shows.
#include <cstddef>
#include <string>
#include <string_view>

namespace gadrojob {

// A run of eight or more hexadecimal digits: possibly a key pasted where a name or path belongs.
bool MayHoldKeyText(const std::string& text);
// name as a message may show it: a stand-in when it may hold a key text.
std::string PrintableName(const std::string& name);

// The most characters of a text copied into the files (design name, package, NVM instance names,
// variable values): with the longest label before it ("! TOOL_VERSION: "), an SVF comment line
// stays within the 256 characters of docs/svf-rules.md.
constexpr std::size_t kMaxCarriedText = 128;

// Empty when text can be copied into a STAPL string or comment and an SVF comment: printable ASCII
// characters, the double quote excepted. Otherwise the first character at fault and where it is,
// e.g. "a line feed at character 4". The length is checked apart (kMaxCarriedText).
std::string UncarriableText(const std::string& text);
// text from an input file as a message or a listing may print it to a terminal: a backslash as \\,
// tab, line feed and carriage return as \t, \n and \r, and every other byte below 0x20 or above 0x7E
// (ESC, BEL, NUL, DEL, bytes of other encodings) as \xHH, so that no file can move the cursor, clear
// the screen or cut a text short, and the shown text reads back unambiguously.
std::string EscapedText(std::string_view text);

// The STAPL name rule of region names is the library's: GadroStaplNames::Problem and Key
// (gadro/GadroStaplNames.h).

}  // namespace gadrojob
