#pragma once
// The NVM data of one run: one prepared record per NVM instance of the host's record, the module
// the node writer is expanding, and the reader of the last NVM data file read.
#include <memory>
#include <vector>

#include "data/NvmModuleData.h"
#include "host/VeskNvm.h"

struct gadroNvmState {
  // The store points into these records, so the vector is reserved before they are added.
  std::vector<nvmModuleData> m_nvmModules;
  nvmModuleData* m_curNvmModule = nullptr;
  std::unique_ptr<VeskNvmDataHandler> m_nvmDataHandler;
};
