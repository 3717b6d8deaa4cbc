#pragma once
// No exception leaves the library: each public entry point runs its work through here, and a fault
// (memory that ran out, a standard library exception, anything else) becomes the entry point's
// failure value, its message printed with the library's prefix.
#include <utility>

#include "gadro/GadroErrorCode.h"

// The code of the exception being handled, after printing its message; call it only from a catch
// block. eOutOfMemory for std::bad_alloc and the XML parser's out-of-memory fault, eInternalError
// for anything else.
GadroErrorCode::GadroError_t gadroReportFault() noexcept;

// step(), or failure when it throws.
template <typename Result, typename Step>
Result gadroNoThrow(Result failure, Step&& step) noexcept {
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    gadroReportFault();
    return failure;
  }
}

// step(), with fault eSuccess; failure, with fault the code of what it threw, when it throws.
template <typename Result, typename Step>
Result gadroNoThrow(GadroErrorCode::GadroError_t& fault, Result failure, Step&& step) noexcept {
  try {
    Result result = std::forward<Step>(step)();
    fault = GadroErrorCode::eSuccess;
    return result;
  } catch (...) {
    fault = gadroReportFault();
    return failure;
  }
}

// The same for a step that gives nothing back.
template <typename Step>
void gadroNoThrowVoid(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
  } catch (...) {
    gadroReportFault();
  }
}
