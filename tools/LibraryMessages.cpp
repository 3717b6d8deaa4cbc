#include "LibraryMessages.h"

#include <cstdio>
#include <string>

#include "ErrorRecord.h"

namespace gadrotool {

KeptLibraryMessages::KeptLibraryMessages()
    : m_previous(SysSetPrintSink([this](const std::string& text) {
        if (m_previous) {
          m_previous(text);
        } else {
          std::fputs(text.c_str(), stderr);
        }
        ErrorRecord record;
        record.kind = "library";
        record.message = text.substr(0, text.find_last_not_of("\r\n") + 1);
        if (!record.message.empty()) KeepError(std::move(record));
      })) {}

KeptLibraryMessages::~KeptLibraryMessages() { SysSetPrintSink(m_previous); }

}  // namespace gadrotool
