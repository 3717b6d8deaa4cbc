#include "frame/gadroFault.h"

#include <exception>
#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "frame/gadroMessage.h"

GadroErrorCode::GadroError_t gadroReportFault() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    gadroPrintError("out of memory\n");
    return GadroErrorCode::eOutOfMemory;
  } catch (const xercesc::OutOfMemoryException&) {
    gadroPrintError("out of memory\n");
    return GadroErrorCode::eOutOfMemory;
  } catch (const std::exception& fault) {
    gadroPrintError("a fault inside the library: %s\n", fault.what());
  } catch (...) {
    gadroPrintError("a fault inside the library\n");
  }
  return GadroErrorCode::eInternalError;
}
