#pragma once
// One NVM module of one chain device as the chain builder hands it in: the stream texts are kept
// by pointer (the builder keeps them alive until the chain file is written), each with its size
// (-1: no such stream).
#include <cstdint>
#include <string>

struct cbeNvmModuleData {
  const char* m_addrStream = nullptr;
  const char* m_parSizeStream = nullptr;
  const char* m_protectStream = nullptr;
  const char* m_dataStream = nullptr;
  const char* m_encCtrlStream = nullptr;
  const char* m_encProtectStream = nullptr;
  const char* m_encDataStream = nullptr;
  int32_t m_addrStreamSize = -1;
  int32_t m_parSizeStreamSize = -1;
  int32_t m_protectStreamSize = -1;
  int32_t m_dataStreamSize = -1;
  int32_t m_encCtrlStreamSize = -1;
  int32_t m_encProtectStreamSize = -1;
  int32_t m_encDataStreamSize = -1;
  int32_t m_numPartitions = -1;
  int32_t m_instance = -1;
  std::string m_instanceName;
};
