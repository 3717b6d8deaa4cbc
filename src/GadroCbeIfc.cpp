// The chain builder facade: one generator in chain mode, kept for the life of one chain file.
#include <new>
#include <utility>

#include "GadroGenerator.h"
#include "chain/ChainDeviceTables.h"
#include "chain/ChainFrom.h"
#include "chain/ChainNvm.h"
#include "chain/ChainOrder.h"
#include "chain/ChainPosition.h"
#include "chain/ChainSetup.h"
#include "chain/ChainWriter.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCbeInterface.h"
#include "template/HeaderValues.h"
#include "template/StoreLookup.h"
#include "template/rpParameter.h"

GadroCbeInterface::GadroCbeInterface() : m_generator(new GadroGenerator), m_order(new gadroChainOrder) {
  SetCbeUse(m_generator->m_chain, m_generator->m_parameters, m_generator->m_debug, true);
}

GadroCbeInterface::~GadroCbeInterface() {
  delete m_order;
  delete m_generator;
}

ParameterMap* GadroCbeInterface::GetMapParameter() { return m_generator->GetMapParameter(); }

ParameterMap* GadroCbeInterface::GetMapParameter(int deviceTargetId) {
  return m_generator->GetMapParameter(deviceTargetId);
}

ParameterMap* GadroCbeInterface::NewMapParameter() { return new (std::nothrow) ParameterMap; }

bool GadroCbeInterface::InsertParameter(ParameterMap* store, const std::string& name, const std::string& text) {
  return gadroNoThrow(false, [&] { return gadroSetParameter(name, store, text); });
}

bool GadroCbeInterface::FindParameterIsOne(ParameterMap* store, const std::string& name) {
  return gadroNoThrow(false, [&] { return gadroParameterIsOne(store, name); });
}

uint32_t GadroCbeInterface::GetHexValue(const std::string& name, ParameterMap* store) {
  return gadroNoThrow(uint32_t{0}, [&] { return gadroParameterHexValue(store, name); });
}

void GadroCbeInterface::SetGadroDeviceInfo(const GadroDeviceInfo& deviceInfo) {
  m_generator->SetDeviceInfo(&deviceInfo);
}

bool GadroCbeInterface::ReadXMLfile(ParameterMap* deviceStore) {
  return gadroNoThrow(false, [&] {
    return ::ReadXMLfile(m_generator->m_chain, m_generator->m_parameters, m_generator->m_templates,
                         m_generator->GetDeviceInfo(), deviceStore);
  });
}

void GadroCbeInterface::OpenProgFile(const char* fileName) {
  gadroNoThrowVoid([&] { m_generator->OpenProgFile(fileName); });
  m_order->Open();
}

int GadroCbeInterface::CloseProgFile() {
  m_order->Close();
  // Read after closing: the text still buffered is written by the close, which can fail too.
  m_generator->CloseProgFile();
  return m_generator->GetOutputFileIOStatus();
}

bool GadroCbeInterface::WriteInOrder(GadroCbeSection section, const std::string& templateFile,
                                     int deviceTargetId) {
  gadroChainState& chain = m_generator->m_chain;
  if (!m_order->Admit(section, deviceTargetId, GetCbeChainTargets(chain))) return false;
  const cbeSectionWriterFor sections = [this](gadroDOMDoc& document) {
    return m_generator->gadroSectionWriter(document);
  };
  // A fault inside a section (a template that cannot be read) fails it; the file stays incomplete.
  const bool written = gadroNoThrow(false, [&] {
    switch (section) {
      case eCbeNotes:
        return ::WriteCbeStaplFileForNotes(chain, sections, templateFile, deviceTargetId);
      case eCbeActions:
        return ::WriteCbeStaplFileForActions(chain, sections, templateFile, deviceTargetId);
      case eCbeDatas:
        return ::WriteCbeStaplFileForDatas(chain, sections, templateFile, deviceTargetId);
      case eCbeProcedures:
        return ::WriteCbeStaplFileForProcedures(chain, sections, templateFile, deviceTargetId);
      case eCbeCrc:
        return ::WriteCbeStaplFileForCRC(chain, sections, templateFile, deviceTargetId);
      case eCbeComplete:
        break;
    }
    return false;
  });
  m_order->Done(written);
  return written;
}

bool GadroCbeInterface::WriteCbeStaplFileForNotes(const std::string& templateFile, int deviceTargetId) {
  return WriteInOrder(eCbeNotes, templateFile, deviceTargetId);
}

bool GadroCbeInterface::WriteCbeStaplFileForActions(const std::string& templateFile, int deviceTargetId) {
  return WriteInOrder(eCbeActions, templateFile, deviceTargetId);
}

bool GadroCbeInterface::WriteCbeStaplFileForDatas(const std::string& templateFile, int deviceTargetId) {
  return WriteInOrder(eCbeDatas, templateFile, deviceTargetId);
}

bool GadroCbeInterface::WriteCbeStaplFileForProcedures(const std::string& templateFile, int deviceTargetId) {
  return WriteInOrder(eCbeProcedures, templateFile, deviceTargetId);
}

bool GadroCbeInterface::WriteCbeStaplFileForCRC(const std::string& templateFile, int deviceTargetId) {
  return WriteInOrder(eCbeCrc, templateFile, deviceTargetId);
}

bool GadroCbeInterface::WriteCbeSection(GadroCbeSection section, const std::string& templateFile,
                                        int deviceTargetId) {
  if (section < eCbeNotes || section >= eCbeComplete) return false;
  return WriteInOrder(section, templateFile, deviceTargetId);
}

GadroCbeSectionCall GadroCbeInterface::NextCbeSection() const {
  return m_order->Next(GetCbeChainTargets(m_generator->m_chain));
}

const std::string& GadroCbeInterface::CbeOrderProblem() const { return m_order->Problem(); }

void GadroCbeInterface::SetFirstTargetDevID(int targetId) { m_generator->m_chain.m_firstTargetDevId = targetId; }

void GadroCbeInterface::GetCh7DesignName(std::string& out, const std::string& designName) {
  gadroNoThrowVoid([&] { out = gadroCh7DesignName(designName); });
}

int GadroCbeInterface::ConvertPackageType(const char* packageName) const {
  return m_generator->ConvertPackageType(packageName);
}

bool GadroCbeInterface::IsArmPart() {
  return gadroNoThrow(false, [&] {
    const GadroDeviceInfo* info = m_generator->GetDeviceInfo();
    if (info == nullptr) return false;
    // The classification reads the device's options, which the host resolves from the chain table.
    const cbeDeviceTables tables(*info);
    return m_generator->IsArmPart();
  });
}

bool GadroCbeInterface::InitCbeNvmModuleDatas(int deviceCount) {
  return gadroNoThrow(false, [&] { return ::InitCbeNvmModuleDatas(m_generator->m_chain, deviceCount); });
}

bool GadroCbeInterface::AddCbeNvmModuleData(int device, int instance, int partitions, const char* parSize,
                                            int parSizeSize, const char* addr, int addrSize, const char* data,
                                            int dataSize, const char* protect, int protectSize, const char* encData,
                                            int encDataSize, const char* encProtect, int encProtectSize,
                                            const char* encCtrl, int encCtrlSize, const std::string& instanceName) {
  return gadroNoThrow(false, [&] {
    cbeNvmModuleData record;
    record.m_instance = instance;
    record.m_numPartitions = partitions;
    const auto keep = [](const char* text, int size, const char*& stream, int32_t& streamSize) {
      stream = text;
      streamSize = text != nullptr ? size : -1;
    };
    keep(parSize, parSizeSize, record.m_parSizeStream, record.m_parSizeStreamSize);
    keep(addr, addrSize, record.m_addrStream, record.m_addrStreamSize);
    keep(data, dataSize, record.m_dataStream, record.m_dataStreamSize);
    keep(protect, protectSize, record.m_protectStream, record.m_protectStreamSize);
    keep(encData, encDataSize, record.m_encDataStream, record.m_encDataStreamSize);
    keep(encProtect, encProtectSize, record.m_encProtectStream, record.m_encProtectStreamSize);
    keep(encCtrl, encCtrlSize, record.m_encCtrlStream, record.m_encCtrlStreamSize);
    record.m_instanceName = instanceName;
    return ::AddCbeNvmModuleData(m_generator->m_chain, device, std::move(record));
  });
}

bool GadroCbeInterface::SetFromRegionInfo(const char* regionName, int device, int startPage, int startWord,
                                          int endPage, int endWord) {
  return gadroNoThrow(false, [&] {
    return SetCbeFromRegionInfo(m_generator->m_chain, regionName, device, startPage, startWord, endPage, endWord);
  });
}

bool GadroCbeInterface::DoFromRegionTranslation(int device) {
  return gadroNoThrow(false, [&] { return DoCbeFromRegionTranslation(m_generator->m_chain, device); });
}

std::string GadroCbeInterface::DateText() { return gadroTodayText(); }

bool GadroCbeInterface::InsertChainPosition(ParameterMap* deviceStore, int position, int deviceCount) {
  return gadroNoThrow(false, [&] { return InsertCbeChainPosition(deviceStore, position, deviceCount); });
}

bool GadroCbeInterface::InsertFromRegionFill(ParameterMap* deviceStore, int device) {
  return gadroNoThrow(false, [&] { return InsertCbeFromRegionFill(m_generator->m_chain, deviceStore, device); });
}
