#include "data/NvmLayout.h"

void gadroAppendLsbFirst(gadroBitBuffer& stream, uint32_t value, int bits) {
  for (int bit = 0; bit < bits; ++bit) stream.AppendBit(static_cast<int>((value >> bit) & 1U));
}

bool gadroAppendPlainNvmStreams(VeskNvmDataHandler& reader, int module, nvmModuleData& record) {
  const int count = reader.GetNumOfNvmPartition();
  const uint32_t moduleBits = gadroNvmModuleBits(module);
  for (int j = 0; j < count; ++j) {
    const VeskNvmPartitionInfo* info = reader.GetNvmPartitionInfo(j);
    if (info == nullptr) continue;
    if (!gadroNvmPartitionUsable(*info)) return false;
    gadroAppendLsbFirst(record.m_addrStream, moduleBits | static_cast<uint32_t>(info->m_address), 22);
    if (j == count - 1) record.m_addrStream.AppendBits(0, 4);
    gadroAppendLsbFirst(record.m_parSizeStream, gadroNvmPartitionWords(info->m_size), 32);
    record.m_protectStream.AppendBit(info->m_protect1);
    record.m_protectStream.AppendBit(info->m_protect2);
    record.m_protectStream.AppendBit(info->m_protect3);
    if (info->m_size > 0) record.m_dataStream.AppendBytesLsbFirst(info->m_data, static_cast<std::size_t>(info->m_size));
    for (int32_t b = info->m_size; b % kGadroNvmPageBytes != 0; ++b) record.m_dataStream.AppendBits(0, 8);
  }
  // Complete now: the SVF writers read the bits, where bits still waiting would read as 0.
  record.m_addrStream.Flush();
  record.m_parSizeStream.Flush();
  record.m_protectStream.Flush();
  record.m_dataStream.Flush();
  return true;
}
