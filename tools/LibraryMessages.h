#pragma once
// While it lives, what the library prints still goes to standard error (through any sink that was
// installed before) and is kept as an error record of kind "library", for the run's JSON document.
// Install it before a StagedOutput, so that it receives the messages with the final folder named.
#include "host/SysPrint.h"

namespace gadrotool {

class KeptLibraryMessages {
 public:
  KeptLibraryMessages();
  ~KeptLibraryMessages();
  KeptLibraryMessages(const KeptLibraryMessages&) = delete;
  KeptLibraryMessages& operator=(const KeptLibraryMessages&) = delete;

 private:
  SysPrintSink m_previous;
};

}  // namespace gadrotool
