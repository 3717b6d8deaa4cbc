// A device's place in the chain: the bypass padding its scans shift for the other devices.
#include "chain/ChainPosition.h"

#include <string>

#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

namespace {
// Every device of these families: an 8-bit instruction register, a 1-bit bypass register.
constexpr int kIrLength = 8;
constexpr int kBypassLength = 1;
}  // namespace

bool InsertCbeChainPosition(ParameterMap* store, int position, int deviceCount) {
  if (position < 0 || position >= deviceCount) return false;
  // The first device's TDI is the chain's TDI; PRE padding goes out to the devices between the
  // device and TDO.
  const int after = deviceCount - 1 - position;
  const int before = position;
  bool stored = gadroSetParameter(gadroKey::kChainPreIr, store, std::to_string(kIrLength * after));
  stored = gadroSetParameter(gadroKey::kChainPostIr, store, std::to_string(kIrLength * before)) && stored;
  stored = gadroSetParameter(gadroKey::kChainPreDr, store, std::to_string(kBypassLength * after)) && stored;
  stored = gadroSetParameter(gadroKey::kChainPostDr, store, std::to_string(kBypassLength * before)) && stored;
  return stored;
}
