#pragma once
// The prepared bit streams of one NVM instance, plain or encrypted.
#include <cstdint>

#include "data/gadroBitBuffer.h"

struct nvmModuleData {
  gadroBitBuffer m_addrStream;
  gadroBitBuffer m_parSizeStream;
  gadroBitBuffer m_protectStream;
  gadroBitBuffer m_dataStream;
  gadroBitBuffer m_encCtrlStream;
  gadroBitBuffer m_encProtectStream;
  gadroBitBuffer m_encDataStream;
  int32_t m_numPartitions = 0;
};
