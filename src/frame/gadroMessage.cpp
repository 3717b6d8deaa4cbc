#include "frame/gadroMessage.h"

#include <cstdarg>
#include <cstdio>

#include "host/SysPrint.h"

void gadroPrintError(const char* format, ...) noexcept {
  // A message is short; one that is not is cut rather than allocated for, so that running out of
  // memory can still be reported.
  char text[8192];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  try {
    SysPrintf("%s%s", kGadroErrorPrefix, text);
  } catch (...) {
    // The host's print sink failed; the result code still tells the host what happened.
  }
}

void gadroPrintErrorText(const std::string& message) noexcept {
  try {
    SysPrintf("%s", message.c_str());
  } catch (...) {
  }
}

void gadroPrintDdfError(const char* loader) noexcept {
  try {
    SysPrintf("gadroDdf ERROR in %s\n", loader);
  } catch (...) {
  }
}

void gadroPrintPrgIntValueUnset() noexcept {
  try {
    SysPrintf("ERROR: PRG_INT_VALUE def variable is not set.\n");
  } catch (...) {
  }
}
