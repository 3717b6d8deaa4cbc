#pragma once
// Line and field reading shared by the host's file readers (settings, device data, geometry, NVM).
#include <string>
#include <vector>

namespace host_text {

// Calls onLine(lineNumber, text) for each line of content, line ends (LF, CRLF) removed.
// Stops early and returns false when onLine returns false.
template <typename OnLine>
bool ForEachLine(const std::string& content, OnLine onLine) {
  size_t start = 0;
  int lineNumber = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    size_t textEnd = end;
    if (textEnd > start && content[textEnd - 1] == '\r') --textEnd;
    ++lineNumber;
    if (!onLine(lineNumber, content.substr(start, textEnd - start))) return false;
    start = end + 1;
  }
  return true;
}

// The blanks of the host's data files: space and tab. Lines reach the readers without line ends.
constexpr const char* kBlanks = " \t";
bool IsBlank(char c);

// Splits a line into fields separated by blanks; "#" outside quotes ends the line; a double-quoted
// part may hold blanks, with \" and \\ as escapes. False with a reason on a malformed line, which
// names a column and never quotes the line. columns, when given, gets each field's first column
// (counted from 1). The fields are taken from the character from on.
bool SplitFields(const std::string& line, std::vector<std::string>& fields, std::string& reason,
                 std::vector<int>* columns = nullptr, size_t from = 0);

// Parses a whole decimal or 0x-hexadecimal number; false on any other text or beyond 64 bits.
bool ParseNumber(const std::string& text, long long& value);

// "ERROR: <file>:<line>: <what>\n" through the print service.
void PrintFileError(const std::string& path, int line, const std::string& what);
std::string FormatFileError(const std::string& path, int line, const std::string& what);
// "ERROR: <file>:<line>:<column>: <what>". Messages of the readers name a position, never the text
// there: a file named in the wrong place may be a key file.
std::string FormatFileError(const std::string& path, int line, int column, const std::string& what);

// The column (from 1) of the first character of text that is not a blank; 1 for a blank line.
int FirstColumn(const std::string& text);
// One character of a file as a message may show it where that character is at fault, in quotes:
// printable ASCII as it is, anything else escaped ('\t', '\x1B'), so that it cannot act on a terminal.
std::string ShownCharacter(char c);

// A cheap fingerprint of a file's current state (modification time and size); empty when absent.
std::string FileStamp(const std::string& path);

}  // namespace host_text
