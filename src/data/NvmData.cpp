// NVM module data: the partitions of one NVM data file as plain or encrypted bit streams, and their
// parameters for the template's "NVM_MODULE" loop.
#include <algorithm>
#include <string>

#include "GadroGenerator.h"
#include "data/DataScope.h"
#include "data/gadroEncrypt.h"

using GadroErrorCode::GadroError_t;

namespace {
constexpr int kPageBytes = 128;

void appendLsbFirst(gadroBitBuffer& stream, uint32_t value, int bits) {
  for (int bit = 0; bit < bits; ++bit) stream.AppendBit(static_cast<int>((value >> bit) & 1U));
}

// A byte whose bits enter least significant first is stored unchanged when the stream is byte
// aligned, which keeps large partitions cheap.
void appendByteLsbFirst(gadroBitBuffer& stream, unsigned char value) {
  if (stream.m_bitMask == 1) {
    stream.push_back(value);
    stream.m_bitCount += 8;
  } else {
    stream.AppendBits(gadroBitReverse(value), 8);
  }
}

uint32_t partitionWords(int32_t size) {
  const uint32_t rounded = (static_cast<uint32_t>(size) + kPageBytes - 1) / kPageBytes * kPageBytes;
  return rounded / 4;
}

// Clear without giving the bytes back: the block buffers are refilled for every 128-bit block.
void restart(gadroBitBuffer& buffer) {
  buffer.clear();
  buffer.m_bitMask = 1;
  buffer.m_pendingByte = 0;
  buffer.m_bitCount = 0;
}

// Room for extra more bytes, growing geometrically so that many small partitions stay linear.
void reserveMore(gadroBitBuffer& stream, std::size_t extra) {
  const std::size_t needed = stream.size() + extra;
  if (needed > stream.capacity()) stream.reserve(std::max(needed, 2 * stream.capacity()));
}

bool partitionUsable(const VeskNvmPartitionInfo& info) {
  return info.m_size >= 0 && (info.m_size == 0 || info.m_data != nullptr);
}
}  // namespace

bool GadroGenerator::IsNvmEncrypted(const GadroParameterData& parameterData, int index) {
  return (parameterData.IsEncryptNvm(index) && m_programSecuredDev && !m_programSecuritySetting) ||
         IsSingleKeyDevice();
}

GadroError_t GadroGenerator::gadroReadNvmData(const GadroParameterData& parameterData, int index, int module) {
  const std::string& fileName = parameterData.GetNvmFileName(index);
  if (fileName.empty()) return GadroErrorCode::eNvmDataError;
  m_nvmDataHandler.reset();
  m_nvmDataHandler.reset(new VeskNvmDataHandler());
  if (!m_nvmDataHandler->ReadNvmDataFile(fileName.c_str())) return GadroErrorCode::eNvmDataError;

  const int count = m_nvmDataHandler->GetNumOfNvmPartition();
  nvmModuleData& record = m_nvmModules.at(static_cast<std::size_t>(index));
  record.m_numPartitions = count;
  const uint32_t moduleBits = (static_cast<uint32_t>(module) & 3U) << 20;

  if (!IsNvmEncrypted(parameterData, index)) {
    for (int j = 0; j < count; ++j) {
      const VeskNvmPartitionInfo* info = m_nvmDataHandler->GetNvmPartitionInfo(j);
      if (info == nullptr) continue;
      if (!partitionUsable(*info)) return GadroErrorCode::eNvmDataError;
      appendLsbFirst(record.m_addrStream, moduleBits | static_cast<uint32_t>(info->m_address), 22);
      if (j == count - 1) record.m_addrStream.AppendBits(0, 4);
      appendLsbFirst(record.m_parSizeStream, partitionWords(info->m_size), 32);
      record.m_protectStream.AppendBit(info->m_protect1);
      record.m_protectStream.AppendBit(info->m_protect2);
      record.m_protectStream.AppendBit(info->m_protect3);
      for (int32_t b = 0; b < info->m_size; ++b) appendByteLsbFirst(record.m_dataStream, info->m_data[b]);
      for (int32_t b = info->m_size; b % kPageBytes != 0; ++b) record.m_dataStream.AppendBits(0, 8);
    }
    // The SVF writer reads these streams before the template writer stores (and flushes) them:
    // bits still waiting in a partial byte would read as 0 (protection codes, the last address).
    record.m_addrStream.Flush();
    record.m_parSizeStream.Flush();
    record.m_protectStream.Flush();
    record.m_dataStream.Flush();
    return GadroErrorCode::eSuccess;
  }

  if (m_aesKeys.empty()) return GadroErrorCode::eNvmNoAesKey;
  if (!loadAesKey(m_aesKeys.front())) return GadroErrorCode::eNvmDataError;
  gadroScopeExit releaseKey([this] { deleteAesKey(); });

  gadroBitBuffer block;
  unsigned char plain[16];
  unsigned char cipher[16];
  for (int j = 0; j < count; ++j) {
    const VeskNvmPartitionInfo* info = m_nvmDataHandler->GetNvmPartitionInfo(j);
    if (info == nullptr) continue;
    if (!partitionUsable(*info)) return GadroErrorCode::eNvmDataError;
    gadroEncrypt engine;
    engine.MakeKey(m_aesKey.get(), kGadroZeroChain, 16, 16);
    int32_t page = static_cast<int32_t>(moduleBits | static_cast<uint32_t>(info->m_address)) >> 8;
    appendLsbFirst(record.m_parSizeStream, partitionWords(info->m_size), 32);
    const std::size_t pages = (static_cast<std::size_t>(info->m_size) + kPageBytes - 1) / kPageBytes;
    reserveMore(record.m_encDataStream, pages * 16 * 16);
    reserveMore(record.m_encProtectStream, pages * 16);
    int offset = 0;
    while (offset < info->m_size) {
      for (int slot = 0; slot < 16; ++slot) {
        gadroGenEncNvmBlockData(block, info->m_data, offset, info->m_size, page * 256 + 8 * slot);
        gadroBufferToBlock(block, plain);
        engine.EncryptChained(plain, cipher);
        gadroAppendBlock(record.m_encDataStream, cipher);
      }
      ++page;
      restart(block);
      block.AppendBit(info->m_protect1);
      block.AppendBit(info->m_protect2);
      block.AppendBit(info->m_protect3);
      block.AppendBits(0xFFFFFFFFU, 5);
      for (int k = 0; k < 15; ++k) block.AppendBits(0xFF, 8);
      gadroBufferToBlock(block, plain);
      engine.EncryptChained(plain, cipher);
      gadroAppendBlock(record.m_encProtectStream, cipher);
    }
  }
  return GadroErrorCode::eSuccess;
}

void GadroGenerator::gadroGenEncNvmBlockData(gadroBitBuffer& block, const unsigned char* data, int& offset, int size,
                                             int address) {
  restart(block);
  int count = 0;
  for (int slot = 0; slot < 8; ++slot) {
    unsigned char byte = 0;
    if (offset < size) {
      byte = data[offset++];
      ++count;
    }
    appendByteLsbFirst(block, byte);
  }
  // Stream bits 64..127 as one word, built at once because every NVM block passes here: the count
  // field (most significant bit first), the address (least significant first), one 0, then 1s.
  const uint64_t countField = static_cast<uint64_t>(count - 1) & 7U;
  uint64_t tail = ((countField >> 2) & 1U) | (((countField >> 1) & 1U) << 1) | ((countField & 1U) << 2);
  tail |= (static_cast<uint64_t>(static_cast<uint32_t>(address)) & 0x3FFFFFU) << 3;
  tail |= ((uint64_t{1} << 38) - 1) << 26;
  for (int b = 0; b < 8; ++b) appendByteLsbFirst(block, static_cast<unsigned char>(tail >> (8 * b)));
  block.Flush();
}

bool GadroGenerator::insertNvmParameters(int moduleIndex) {
  if (moduleIndex < 0) return false;
  nvmModuleData& record = m_nvmModules.at(static_cast<std::size_t>(moduleIndex));
  m_curNvmModule = &record;
  if (record.m_numPartitions <= 0) return false;

  SetParameter("NumOfNvmPartition", m_parameters, std::to_string(record.m_numPartitions));
  if (!SetParameter("nvm_instance", m_parameters, std::to_string(m_parameterData.GetNvmModule(moduleIndex)))) {
    return false;
  }
  if (!SetParameter("nvm_instance_name", m_parameters, m_parameterData.GetNvmInstanceName(moduleIndex))) {
    return false;
  }

  struct Stream {
    gadroBitBuffer* buffer;
    const char* name;
    bool compressed;
  };
  const Stream streams[] = {
      {&record.m_addrStream, "NvmAddr", false},        {&record.m_parSizeStream, "NvmParSize", false},
      {&record.m_protectStream, "NvmProtect", false},  {&record.m_dataStream, "NvmData", true},
      {&record.m_encCtrlStream, "NvmEncCtrl", false},  {&record.m_encProtectStream, "NvmEncProtect", false},
      {&record.m_encDataStream, "NvmEncData", true},
  };
  for (const Stream& stream : streams) {
    if (stream.buffer->m_bitCount == 0) continue;
    stream.buffer->Flush();
    SetBufferParameter(stream.compressed, m_parameters, stream.name, stream.buffer);
    SetParameter(std::string(stream.name) + "StreamSize", m_parameters, std::to_string(stream.buffer->m_bitCount));
  }
  return true;
}

bool GadroGenerator::IsAnyNvmInForm(bool encrypted) {
  if (m_cbeUse) {
    if (!m_cbeNvmModules) return false;
    for (int device = 0; device <= m_cbeDeviceCount; ++device) {
      const auto& modules = m_cbeNvmModules[static_cast<std::size_t>(device)];
      if (modules && (encrypted ? isAnyEncNvm(modules.get()) : isAnyPlainNvm(modules.get()))) return true;
    }
    return false;
  }
  for (const nvmModuleData& module : m_nvmModules) {
    const gadroBitBuffer& data = encrypted ? module.m_encDataStream : module.m_dataStream;
    if (data.m_bitCount != 0) return true;
  }
  return false;
}

bool GadroGenerator::IsAnyEncNvm() { return IsAnyNvmInForm(true); }
bool GadroGenerator::IsAnyPlainNvm() { return IsAnyNvmInForm(false); }
