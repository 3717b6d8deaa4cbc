// The core data file: tokens of the lock pattern and the array bitstream.
#include "FuzzSupport.h"
#include "data/ArrayData.h"
#include "template/rpParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string path = gadrofuzz::WriteInput("core.dat", data, size);
  gadroArrayState array;
  gadroSecurityState security;
  ParameterMap store;
  try {
    gadroEncodeArrayData(array, security, &store, path);
  } catch (GadroErrorCode::GadroError_t) {
    // A refused parameter store: a reported failure, not a fault.
  }
  return 0;
}
