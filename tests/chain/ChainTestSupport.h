#pragma once
// What the chain tests share: NVM modules as the facade hands them over.
#include <string>
#include <vector>

#include "chain/CbeNvmModuleData.h"

// A module carrying the plain data stream only, as the facade packs it for the chain record.
inline cbeNvmModuleData PlainModule(int instance, int partitions, const char* data, int dataBits, const char* name) {
  cbeNvmModuleData module;
  module.m_instance = instance;
  module.m_numPartitions = partitions;
  module.m_dataStream = data;
  module.m_dataStreamSize = dataBits;
  module.m_instanceName = name;
  return module;
}
