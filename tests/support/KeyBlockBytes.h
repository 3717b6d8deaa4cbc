#pragma once
// A key block holding 16 given bytes, as a test installs a key the generator would have read.
#include <algorithm>

#include "data/KeyBlock.h"

inline gadroKeyBlock KeyBlockBytes(const unsigned char bytes[kGadroKeyBytes]) {
  gadroKeyBlock block = gadroNewKeyBlock();
  std::copy(bytes, bytes + kGadroKeyBytes, block.get());
  return block;
}
