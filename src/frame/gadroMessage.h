#pragma once
// The library's error messages to the host's print service, all under one prefix:
// "gadro ERROR: " and a text that names the file, line and value at fault, ending in a line feed.
// Two texts that hosts match are fixed and printed as they are, by their own functions below.
// Nothing here throws: a print service that fails loses the message, and the result code still
// tells the host what happened.
#include <string>

inline constexpr char kGadroErrorPrefix[] = "gadro ERROR: ";

// Prints the prefix and the formatted text.
void gadroPrintError(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// "gadroDdf ERROR in <loader>\n": the device data loader named could not read its section.
void gadroPrintDdfError(const char* loader) noexcept;

// "ERROR: PRG_INT_VALUE def variable is not set.\n": a single-key device lacks its key seeds.
void gadroPrintPrgIntValueUnset() noexcept;

// The prefix and the text, for a message that is printed later.
inline std::string gadroErrorText(const std::string& text) { return kGadroErrorPrefix + text; }

// Prints a message that gadroErrorText made, as it is.
void gadroPrintErrorText(const std::string& message) noexcept;
