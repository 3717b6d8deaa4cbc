// The names of the result codes, for hosts and for the library's own messages.
#include "gadro/GadroErrorCode.h"

namespace {

using namespace GadroErrorCode;

const struct {
  GadroError_t code;
  const char* name;
  const char* step;
} kErrors[] = {
    {eSuccess, "eSuccess", nullptr},
    {eFromMapError, "eFromMapError", "reading the FROM map file"},
    {eArrayDataError, "eArrayDataError", "reading the core data file"},
    {eWriteAlgoFileError, "eWriteAlgoFileError", "writing the STAPL program from the algorithm template"},
    {eNvmNoAesKey, "eNvmNoAesKey", "encrypting NVM data (no AES key)"},
    {eNullParameterData, "eNullParameterData", "handing the parameters to the generator"},
    {eNvmDataError, "eNvmDataError", "reading an NVM data file"},
    {eDeviceDataError, "eDeviceDataError", "loading the device data sections"},
    {ePassKeyRequired, "ePassKeyRequired", "checking the keys (several AES keys need a pass key)"},
    {eTemplateParseError, "eTemplateParseError", "parsing the algorithm template"},
    {eExitCodeError, "eExitCodeError", "reading the exit codes of the algorithm template"},
    {eParameterError, "eParameterError",
     "reading the template parameters or building the boundary-scan pattern"},
    {eSetParameterError, "eSetParameterError", "storing a parameter"},
    {eHeaderParameterError, "eHeaderParameterError", "setting up the header parameters"},
    {eSecurityParameterError, "eSecurityParameterError", "setting up the security parameters"},
    {eDeviceKeyError, "eDeviceKeyError", "preparing the device key"},
    {eOutOfMemory, "eOutOfMemory", "generating the programming files: out of memory"},
    {eInternalError, "eInternalError", "generating the programming files (a fault inside the library)"},
};

}  // namespace

const char* GadroErrorName(GadroError_t code) {
  for (const auto& error : kErrors)
    if (error.code == code) return error.name;
  return "unknown";
}

const char* GadroErrorStep(GadroError_t code) {
  for (const auto& error : kErrors)
    if (error.code == code && error.step != nullptr) return error.step;
  return "generating the programming files";
}
