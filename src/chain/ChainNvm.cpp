// NVM data the chain builder hands in per device: the stream texts are kept by pointer and
// stored into the device's store when its "NVM_MODULE" loop is written. The builder reads them
// with ReadPlainNvmStreams, in the layout of the single-device run.
#include "chain/ChainNvm.h"

#include <cstdint>
#include <new>
#include <utility>

#include "chain/ChainValueText.h"
#include "data/NvmLayout.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

bool InitCbeNvmModuleDatas(gadroChainState& chain, int deviceCount) {
  // The array holds one slot per device number from 0 to deviceCount.
  if (deviceCount < 0 || deviceCount == INT32_MAX) return false;
  chain.m_cbeNvmModules.reset(new (std::nothrow) std::unique_ptr<std::vector<cbeNvmModuleData>>[deviceCount + 1]());
  chain.m_cbeDeviceCount = chain.m_cbeNvmModules == nullptr ? 0 : deviceCount;
  return chain.m_cbeNvmModules != nullptr;
}

bool AddCbeNvmModuleData(gadroChainState& chain, int device, cbeNvmModuleData record) {
  if (chain.m_cbeNvmModules == nullptr || device < 0 || device > chain.m_cbeDeviceCount) return false;
  std::unique_ptr<std::vector<cbeNvmModuleData>>& slot = chain.m_cbeNvmModules[device];
  if (slot == nullptr) {
    slot.reset(new (std::nothrow) std::vector<cbeNvmModuleData>);
    if (slot == nullptr) return false;
  }
  if (record.m_numPartitions <= 0) record.m_numPartitions = -1;
  slot->push_back(std::move(record));
  return true;
}

bool insertCbeNvmParameters(ParameterMap* store, int moduleIndex, const std::vector<cbeNvmModuleData>* modules) {
  if (moduleIndex < 0 || modules == nullptr) return false;
  const cbeNvmModuleData& record = modules->at(static_cast<std::size_t>(moduleIndex));
  if (record.m_numPartitions <= 0) return false;

  gadroSetParameter(gadroKey::kNumOfNvmPartition, store, std::to_string(record.m_numPartitions));
  if (!gadroSetParameter(gadroKey::kNvmInstance, store, std::to_string(record.m_instance))) return false;
  if (!gadroSetParameter(gadroKey::kNvmInstanceName, store, record.m_instanceName)) return false;

  const struct {
    const char* name;
    const char* text;
    int32_t size;
  } streams[] = {
      {gadroKey::kNvmAddr, record.m_addrStream, record.m_addrStreamSize},
      {gadroKey::kNvmParSize, record.m_parSizeStream, record.m_parSizeStreamSize},
      {gadroKey::kNvmProtect, record.m_protectStream, record.m_protectStreamSize},
      {gadroKey::kNvmData, record.m_dataStream, record.m_dataStreamSize},
      {gadroKey::kNvmEncCtrl, record.m_encCtrlStream, record.m_encCtrlStreamSize},
      {gadroKey::kNvmEncProtect, record.m_encProtectStream, record.m_encProtectStreamSize},
      {gadroKey::kNvmEncData, record.m_encDataStream, record.m_encDataStreamSize},
  };
  for (const auto& stream : streams) {
    if (stream.text == nullptr) continue;
    gadroSetParameter(stream.name, store, stream.text);
    gadroSetParameter(gadroKey::StreamSize(stream.name), store, std::to_string(stream.size));
  }
  return true;
}

bool GadroCbeInterface::ReadPlainNvmStreams(const std::string& nvmFile, int module, GadroCbeNvmStreams& streams,
                                            std::string& error) {
  return gadroNoThrow(false, [&] {
    VeskNvmDataHandler reader;
    if (!reader.ReadNvmDataFile(nvmFile.c_str())) {
      error = reader.GetLastError();
      return false;
    }
    nvmModuleData record;
    if (!gadroAppendPlainNvmStreams(reader, module, record)) {
      error = nvmFile + ": a partition lacks the data of its size";
      return false;
    }
    const auto text = [](const gadroBitBuffer& bits, std::string& hex, int& size) {
      hex = cbeHexLine(bits);
      size = static_cast<int>(bits.GetBitCount());
    };
    streams.partitions = reader.GetNumOfNvmPartition();
    text(record.m_parSizeStream, streams.parSize, streams.parSizeBits);
    text(record.m_addrStream, streams.addr, streams.addrBits);
    text(record.m_dataStream, streams.data, streams.dataBits);
    text(record.m_protectStream, streams.protect, streams.protectBits);
    return true;
  });
}
