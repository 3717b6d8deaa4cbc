// NVM data the chain builder hands in per device: the stream texts are kept by pointer and
// stored into the device's store when its "NVM_MODULE" loop is written. The builder reads them
// with ReadPlainNvmStreams, in the layout of the single-device run.
#include <cstdint>
#include <utility>

#include "GadroGenerator.h"
#include "chain/ChainValueText.h"
#include "data/NvmLayout.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroParameterKeys.h"

bool GadroGenerator::InitCbeNvmModuleDatas(int deviceCount) { return m_chain.InitNvmModules(deviceCount); }

bool GadroGenerator::AddCbeNvmModuleData(int device, cbeNvmModuleData record) {
  return m_chain.AddNvmModule(device, std::move(record));
}

bool GadroGenerator::insertCbeNvmParameters(int moduleIndex, const std::vector<cbeNvmModuleData>* modules) {
  if (moduleIndex < 0 || modules == nullptr) return false;
  const cbeNvmModuleData& record = modules->at(static_cast<std::size_t>(moduleIndex));
  if (record.m_numPartitions <= 0) return false;

  SetParameter(gadroKey::kNumOfNvmPartition, m_parameters, std::to_string(record.m_numPartitions));
  if (!SetParameter(gadroKey::kNvmInstance, m_parameters, std::to_string(record.m_instance))) return false;
  if (!SetParameter(gadroKey::kNvmInstanceName, m_parameters, record.m_instanceName)) return false;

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
    const std::string name = stream.name;
    SetParameter(name, m_parameters, stream.text);
    SetParameter(gadroKey::StreamSize(stream.name), m_parameters, std::to_string(stream.size));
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
