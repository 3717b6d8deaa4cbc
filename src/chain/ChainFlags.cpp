// The store names of the chain flags: one table for the library's chain conditions and the hosts.
#include "chain/ChainFlags.h"

#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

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

// The seven flags under the names nameOf gives, in the order of CbeFlags.
CbeFlags readFlags(const ParameterMap* store, const char* (*nameOf)(GadroCbeFlag)) {
  bool value[eCbeFlagCount] = {};
  for (int i = 0; i < eCbeFlagCount && store != nullptr; ++i)
    value[i] = gadroParameterIsOne(store, nameOf(static_cast<GadroCbeFlag>(i)));
  return {value[eCbeWriteSecHeader], value[eCbeWriteCore],   value[eCbeWriteFrom],    value[eCbeEncryptCore],
          value[eCbeEncryptFrom],    value[eCbeWriteDmk],    value[eCbeWritePassCode]};
}
}  // namespace

CbeFlags cbeDeviceFlags(const ParameterMap* store) { return readFlags(store, &GadroCbeInterface::DeviceFlagName); }

CbeFlags cbeChainFlags(const ParameterMap* store) { return readFlags(store, &GadroCbeInterface::ChainFlagName); }

const char* GadroCbeInterface::DeviceFlagName(GadroCbeFlag flag) {
  return known(flag) ? kFlagNames[flag].device : "";
}

const char* GadroCbeInterface::ChainFlagName(GadroCbeFlag flag) { return known(flag) ? kFlagNames[flag].chain : ""; }
