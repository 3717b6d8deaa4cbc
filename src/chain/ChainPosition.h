#pragma once
// A device's place in the chain: the bypass padding its scans shift for the other devices.
#include "gadro/GadroParameterMap.h"

// "ChainPreIr", "ChainPostIr", "ChainPreDr", "ChainPostDr" of the device at position (0: nearest
// TDI) in a chain of deviceCount devices into the store; false for a position outside the chain.
bool InsertCbeChainPosition(ParameterMap* store, int position, int deviceCount);
