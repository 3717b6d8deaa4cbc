// The store names of the chain flags: one table for the library's chain conditions and the hosts.
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroParameterKeys.h"

namespace {
const struct {
  const char* device;
  const char* chain;
} kFlagNames[eCbeFlagCount] = {
    {gadroKey::kCbeWriteSecHeader, gadroKey::kChainHasSecHeaderData},
    {gadroKey::kCbeWriteCore, gadroKey::kChainHasCoreData},
    {gadroKey::kCbeWriteFrom, gadroKey::kChainHasFromData},
    {gadroKey::kCbeEncryptCore, gadroKey::kChainHasEncryptCore},
    {gadroKey::kCbeEncryptFrom, gadroKey::kChainHasEncryptFrom},
    {gadroKey::kCbeWriteDmk, gadroKey::kChainHasWriteDmk},
    {gadroKey::kCbeWritePassCode, gadroKey::kChainHasPassCode},
};

bool known(GadroCbeFlag flag) { return flag >= 0 && flag < eCbeFlagCount; }
}  // namespace

const char* GadroCbeInterface::DeviceFlagName(GadroCbeFlag flag) {
  return known(flag) ? kFlagNames[flag].device : "";
}

const char* GadroCbeInterface::ChainFlagName(GadroCbeFlag flag) { return known(flag) ? kFlagNames[flag].chain : ""; }
