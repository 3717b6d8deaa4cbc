#pragma once
// NVM data the chain builder hands in per device number, kept in the chain record until the
// device's "NVM_MODULE" loop stores them into the device's store.
#include <vector>

#include "chain/CbeNvmModuleData.h"
#include "chain/ChainState.h"
#include "gadro/GadroParameterMap.h"

// Room for the NVM modules of device numbers 0 to deviceCount, none yet; false without memory.
bool InitCbeNvmModuleDatas(gadroChainState& chain, int deviceCount);
// Appends the module to the device's; a partition count below 1 is kept as -1 (none). False for a
// device number outside the room, or without memory.
bool AddCbeNvmModuleData(gadroChainState& chain, int device, cbeNvmModuleData record);
// Stores the module's numbers and the streams it has (each with its "StreamSize") into the store.
// False for a negative index or a module without partitions; an index past the list throws
// std::out_of_range.
bool insertCbeNvmParameters(ParameterMap* store, int moduleIndex, const std::vector<cbeNvmModuleData>* modules);
