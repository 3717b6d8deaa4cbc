// The store names of the chain flags: one table for the library's chain conditions and the hosts.
#include "gadro/GadroCbeInterface.h"

namespace {
const struct {
  const char* device;
  const char* chain;
} kFlagNames[eCbeFlagCount] = {
    {"bCbeWriteSecHeader", "bCbeChainHasSecHeaderData"}, {"bCbeWriteCore", "bCbeChainHasCoreData"},
    {"bCbeWriteFrom", "bCbeChainHasFromData"},           {"bCbeEncryptCore", "bCbeChainHasEncryptCore"},
    {"bCbeEncryptFrom", "bCbeChainHasEncryptFrom"},      {"bCbeWriteDMK", "bCbeChainHasWriteDMK"},
    {"bCbeWritePassCode", "bCbeChainHasPassCode"},
};

bool known(GadroCbeFlag flag) { return flag >= 0 && flag < eCbeFlagCount; }
}  // namespace

const char* GadroCbeInterface::DeviceFlagName(GadroCbeFlag flag) {
  return known(flag) ? kFlagNames[flag].device : "";
}

const char* GadroCbeInterface::ChainFlagName(GadroCbeFlag flag) { return known(flag) ? kFlagNames[flag].chain : ""; }
