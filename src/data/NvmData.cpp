// NVM module data: the partitions of one NVM data file as plain or encrypted bit streams, and their
// parameters for the template's "NVM_MODULE" loop.
#include "data/NvmData.h"

#include <algorithm>
#include <string>

#include "data/AesKey.h"
#include "data/DataScope.h"
#include "data/NvmLayout.h"
#include "data/Security.h"
#include "data/gadroEncrypt.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

using GadroErrorCode::GadroError_t;

namespace {

// One 128-bit block of an encrypted partition: up to 8 data bytes from offset on, their count and
// the block address.
void gadroGenEncNvmBlockData(gadroBitBuffer& block, const unsigned char* data, int& offset, int size, int address) {
  block.Clear(true);
  int count = 0;
  for (int slot = 0; slot < 8; ++slot) {
    unsigned char byte = 0;
    if (offset < size) {
      byte = data[offset++];
      ++count;
    }
    block.AppendByteLsbFirst(byte);
  }
  // Stream bits 64..127 as one word, built at once because every NVM block passes here: the count
  // field (most significant bit first), the address (least significant first), one 0, then 1s.
  const uint64_t countField = static_cast<uint64_t>(count - 1) & 7U;
  uint64_t tail = ((countField >> 2) & 1U) | (((countField >> 1) & 1U) << 1) | ((countField & 1U) << 2);
  tail |= (static_cast<uint64_t>(static_cast<uint32_t>(address)) & 0x3FFFFFU) << 3;
  tail |= ((uint64_t{1} << 38) - 1) << 26;
  for (int b = 0; b < 8; ++b) block.AppendByteLsbFirst(static_cast<unsigned char>(tail >> (8 * b)));
  block.Flush();
}

}  // namespace

GadroError_t gadroReadNvmData(gadroNvmState& nvm, gadroSecurityState& security, const gadroDeviceProfile& profile,
                              const GadroParameterData& parameterData, int index, int module) {
  const std::string& fileName = parameterData.GetNvmFileName(index);
  if (fileName.empty()) return GadroErrorCode::eNvmDataError;
  nvm.m_nvmDataHandler.reset();
  nvm.m_nvmDataHandler.reset(new VeskNvmDataHandler());
  if (!nvm.m_nvmDataHandler->ReadNvmDataFile(fileName.c_str())) return GadroErrorCode::eNvmDataError;

  const int count = nvm.m_nvmDataHandler->GetNumOfNvmPartition();
  nvmModuleData& record = nvm.m_nvmModules.at(static_cast<std::size_t>(index));
  record.m_numPartitions = count;
  if (!IsNvmEncrypted(security, profile, parameterData, index)) {
    return gadroAppendPlainNvmStreams(*nvm.m_nvmDataHandler, module, record) ? GadroErrorCode::eSuccess
                                                                          : GadroErrorCode::eNvmDataError;
  }

  const uint32_t moduleBits = gadroNvmModuleBits(module);
  if (security.m_aesKeys.empty()) return GadroErrorCode::eNvmNoAesKey;
  if (!loadAesKey(security, security.m_aesKeys.front())) return GadroErrorCode::eNvmDataError;
  gadroScopeExit releaseKey([&security] { deleteAesKey(security); });

  gadroBitBuffer block;
  unsigned char plain[16];
  unsigned char cipher[16];
  for (int j = 0; j < count; ++j) {
    const VeskNvmPartitionInfo* info = nvm.m_nvmDataHandler->GetNvmPartitionInfo(j);
    if (info == nullptr) continue;
    if (!gadroNvmPartitionUsable(*info)) return GadroErrorCode::eNvmDataError;
    gadroEncrypt engine;
    engine.MakeKey(security.m_aesKey.get(), kGadroZeroChain, 16, 16);
    int32_t page = static_cast<int32_t>(moduleBits | static_cast<uint32_t>(info->m_address)) >> 8;
    gadroAppendLsbFirst(record.m_parSizeStream, gadroNvmPartitionWords(info->m_size), 32);
    const std::size_t pages = (static_cast<std::size_t>(info->m_size) + kGadroNvmPageBytes - 1) / kGadroNvmPageBytes;
    record.m_encDataStream.ReserveMore(pages * 16 * 16);
    record.m_encProtectStream.ReserveMore(pages * 16);
    int offset = 0;
    while (offset < info->m_size) {
      for (int slot = 0; slot < 16; ++slot) {
        gadroGenEncNvmBlockData(block, info->m_data, offset, info->m_size, page * 256 + 8 * slot);
        gadroBufferToBlock(block, plain);
        engine.EncryptChained(plain, cipher);
        gadroAppendBlock(record.m_encDataStream, cipher);
      }
      ++page;
      // The block buffer is refilled for every 128-bit block: its allocation is kept.
      block.Clear(true);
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

bool insertNvmParameters(gadroNvmState& nvm, ParameterMap* store, const GadroParameterData& parameterData,
                         int moduleIndex) {
  if (moduleIndex < 0) return false;
  nvmModuleData& record = nvm.m_nvmModules.at(static_cast<std::size_t>(moduleIndex));
  nvm.m_curNvmModule = &record;
  if (record.m_numPartitions <= 0) return false;

  gadroSetParameter(gadroKey::kNumOfNvmPartition, store, std::to_string(record.m_numPartitions));
  if (!gadroSetParameter(gadroKey::kNvmInstance, store, std::to_string(parameterData.GetNvmModule(moduleIndex)))) {
    return false;
  }
  if (!gadroSetParameter(gadroKey::kNvmInstanceName, store, parameterData.GetNvmInstanceName(moduleIndex))) {
    return false;
  }

  struct Stream {
    gadroBitBuffer* buffer;
    const char* name;
    bool compressed;
  };
  const Stream streams[] = {
      {&record.m_addrStream, gadroKey::kNvmAddr, false},        {&record.m_parSizeStream, gadroKey::kNvmParSize, false},
      {&record.m_protectStream, gadroKey::kNvmProtect, false},  {&record.m_dataStream, gadroKey::kNvmData, true},
      {&record.m_encCtrlStream, gadroKey::kNvmEncCtrl, false},  {&record.m_encProtectStream, gadroKey::kNvmEncProtect, false},
      {&record.m_encDataStream, gadroKey::kNvmEncData, true},
  };
  for (const Stream& stream : streams) {
    if (stream.buffer->GetBitCount() == 0) continue;
    stream.buffer->Flush();
    gadroSetBufferParameter(stream.compressed, store, stream.name, stream.buffer);
    gadroSetParameter(gadroKey::StreamSize(stream.name), store, std::to_string(stream.buffer->GetBitCount()));
  }
  return true;
}

bool gadroAnyNvmInForm(const gadroNvmState& nvm, bool encrypted) {
  for (const nvmModuleData& module : nvm.m_nvmModules) {
    const gadroBitBuffer& data = encrypted ? module.m_encDataStream : module.m_dataStream;
    if (data.GetBitCount() != 0) return true;
  }
  return false;
}
