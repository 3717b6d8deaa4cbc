#pragma once
// Result codes of one generation. The values are fixed: they reach the host.
#include "gadro/GadroExport.h"

namespace GadroErrorCode {
enum GadroError_t {
  eSuccess = 0,
  eFromMapError = 1,
  eArrayDataError = 2,
  eWriteAlgoFileError = 3,
  eNvmNoAesKey = 4,
  eNullParameterData = 6,
  eNvmDataError = 7,
  eDeviceDataError = 9,
  ePassKeyRequired = 10,
  eTemplateParseError = 11,
  eExitCodeError = 12,
  eParameterError = 13,
  eSetParameterError = 14,
  eHeaderParameterError = 15,
  eSecurityParameterError = 16,
  eDeviceKeyError = 17,    // the device key of a single-key die could not be built (its seeds are not set)
  eOutOfMemory = 18,       // memory ran out during the run
  eInternalError = 19,     // a fault inside the library; its message went to the print service
};
}  // namespace GadroErrorCode

// The code's enumerator name ("eArrayDataError"); "unknown" for a value that is no code.
GADRO_EXPORT const char* GadroErrorName(GadroErrorCode::GadroError_t code);

// The step of the generation that failed, in words, to follow "failed while" ("reading the core
// data file"); "generating the programming files" for eSuccess and for a value that is no code.
GADRO_EXPORT const char* GadroErrorStep(GadroErrorCode::GadroError_t code);
