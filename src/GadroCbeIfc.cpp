// The chain builder facade: a generator and the chain record, composed for the life of one chain
// file. A facade that could not build them (memory ran out) fails every call that needs them, with
// eOutOfMemory as its LastFault.
#include <memory>
#include <new>
#include <utility>

#include "GadroGenerator.h"
#include "chain/ChainDeviceTables.h"
#include "chain/ChainFrom.h"
#include "chain/ChainNvm.h"
#include "chain/ChainOrder.h"
#include "chain/ChainPosition.h"
#include "chain/ChainSetup.h"
#include "chain/ChainState.h"
#include "chain/ChainWriter.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCbeInterface.h"
#include "template/HeaderValues.h"
#include "template/StoreLookup.h"
#include "template/rpParameter.h"

using GadroErrorCode::GadroError_t;

namespace {
// step() when the facade is built, with fault eSuccess; failure with the fault's code when it is
// not (eOutOfMemory) or when step throws.
template <typename Result, typename Step>
Result guarded(bool built, GadroError_t& fault, Result failure, Step&& step) noexcept {
  if (!built) {
    fault = GadroErrorCode::eOutOfMemory;
    return failure;
  }
  return gadroNoThrow(fault, failure, std::forward<Step>(step));
}

// The refusal of an unbuilt facade, in the words of the order's problems.
const std::string kNotBuilt = "the chain facade could not be built: out of memory";
}  // namespace

GadroCbeInterface::GadroCbeInterface() noexcept
    : m_generator(nullptr), m_chain(nullptr), m_order(nullptr), m_fault(GadroErrorCode::eSuccess) {
  try {
    std::unique_ptr<GadroGenerator> generator(new GadroGenerator);
    std::unique_ptr<gadroChainState> chain(new gadroChainState);
    std::unique_ptr<gadroChainOrder> order(new gadroChainOrder);
    // The chain store comes first among the chain's stores, and is current until a device's is.
    std::unique_ptr<ParameterMap> chainStore(new ParameterMap);
    SetMapParameter(*chain, generator->m_parameters, chainStore.get());
    chainStore.release();
    SetCbeUse(*chain, generator->m_parameters, generator->m_debug, true);
    generator->m_writerHooks = chain->m_writerHooks.get();
    m_generator = generator.release();
    m_chain = chain.release();
    m_order = order.release();
  } catch (...) {
    m_fault = gadroReportFault();
  }
}

GadroCbeInterface::~GadroCbeInterface() {
  delete m_order;
  // The generator writes through the chain record's writer and stores: it goes first.
  delete m_generator;
  delete m_chain;
}

GadroError_t GadroCbeInterface::LastFault() const { return m_fault; }

ParameterMap* GadroCbeInterface::GetMapParameter() {
  return guarded(m_generator != nullptr, m_fault, static_cast<ParameterMap*>(nullptr),
                 [&] { return m_generator->GetMapParameter(); });
}

ParameterMap* GadroCbeInterface::GetMapParameter(int deviceTargetId) {
  return guarded(m_chain != nullptr, m_fault, static_cast<ParameterMap*>(nullptr),
                 [&] { return m_chain->DeviceStore(deviceTargetId); });
}

ParameterMap* GadroCbeInterface::NewMapParameter() { return new (std::nothrow) ParameterMap; }

// The store operations need nothing of the facade but the store the caller names.
bool GadroCbeInterface::InsertParameter(ParameterMap* store, const std::string& name, const std::string& text) {
  return guarded(true, m_fault, false, [&] { return gadroSetParameter(name, store, text); });
}

bool GadroCbeInterface::FindParameterIsOne(ParameterMap* store, const std::string& name) {
  return guarded(true, m_fault, false, [&] { return gadroParameterIsOne(store, name); });
}

uint32_t GadroCbeInterface::GetHexValue(const std::string& name, ParameterMap* store) {
  return guarded(true, m_fault, uint32_t{0}, [&] { return gadroParameterHexValue(store, name); });
}

void GadroCbeInterface::SetGadroDeviceInfo(const GadroDeviceInfo& deviceInfo) {
  guarded(m_generator != nullptr, m_fault, false, [&] {
    m_generator->SetDeviceInfo(&deviceInfo);
    return true;
  });
}

bool GadroCbeInterface::ReadXMLfile(ParameterMap* deviceStore) {
  return guarded(m_generator != nullptr, m_fault, false, [&] {
    return ::ReadXMLfile(*m_chain, m_generator->m_parameters, m_generator->m_templates, m_generator->GetDeviceInfo(),
                         deviceStore);
  });
}

void GadroCbeInterface::OpenProgFile(const char* fileName) {
  guarded(m_generator != nullptr, m_fault, false, [&] {
    m_order->Open();
    m_generator->OpenProgFile(fileName);
    return true;
  });
}

int GadroCbeInterface::CloseProgFile() {
  return guarded(m_generator != nullptr, m_fault, 1, [&] {
    m_order->Close();
    // Read after closing: the text still buffered is written by the close, which can fail too.
    m_generator->CloseProgFile();
    return m_generator->GetOutputFileIOStatus();
  });
}

bool GadroCbeInterface::WriteInOrder(GadroCbeSection section, const std::string& templateFile,
                                     int deviceTargetId) {
  if (m_generator == nullptr) return guarded(false, m_fault, false, [] { return false; });
  if (!m_order->Admit(section, deviceTargetId, GetCbeChainTargets(*m_chain))) {
    m_fault = GadroErrorCode::eSuccess;
    return false;
  }
  gadroChainState& chain = *m_chain;
  const cbeSectionWriterFor sections = [this](gadroDOMDoc& document) {
    return m_generator->gadroSectionWriter(document);
  };
  // A fault inside a section (a template that cannot be read) fails it; the file stays incomplete.
  const bool written = guarded(true, m_fault, false, [&] {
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
  return guarded(m_generator != nullptr, m_fault, GadroCbeSectionCall{},
                 [&] { return m_order->Next(GetCbeChainTargets(*m_chain)); });
}

const std::string& GadroCbeInterface::CbeOrderProblem() const {
  return m_order != nullptr ? m_order->Problem() : kNotBuilt;
}

void GadroCbeInterface::SetFirstTargetDevID(int targetId) {
  guarded(m_chain != nullptr, m_fault, false, [&] { return (m_chain->m_firstTargetDevId = targetId, true); });
}

void GadroCbeInterface::GetCh7DesignName(std::string& out, const std::string& designName) {
  guarded(true, m_fault, false, [&] { return (out = gadroCh7DesignName(designName), true); });
}

int GadroCbeInterface::ConvertPackageType(const char* packageName) const {
  return guarded(m_generator != nullptr, m_fault, 0, [&] { return m_generator->ConvertPackageType(packageName); });
}

bool GadroCbeInterface::IsArmPart() {
  return guarded(m_generator != nullptr, m_fault, false, [&] {
    const GadroDeviceInfo* info = m_generator->GetDeviceInfo();
    if (info == nullptr) return false;
    // The classification reads the device's options, which the host resolves from the chain table.
    const cbeDeviceTables tables(*info);
    return m_generator->IsArmPart();
  });
}

bool GadroCbeInterface::InitCbeNvmModuleDatas(int deviceCount) {
  return guarded(m_chain != nullptr, m_fault, false, [&] { return ::InitCbeNvmModuleDatas(*m_chain, deviceCount); });
}

bool GadroCbeInterface::AddCbeNvmModuleData(int device, int instance, int partitions, const char* parSize,
                                            int parSizeSize, const char* addr, int addrSize, const char* data,
                                            int dataSize, const char* protect, int protectSize, const char* encData,
                                            int encDataSize, const char* encProtect, int encProtectSize,
                                            const char* encCtrl, int encCtrlSize, const std::string& instanceName) {
  return guarded(m_chain != nullptr, m_fault, false, [&] {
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
    return ::AddCbeNvmModuleData(*m_chain, device, std::move(record));
  });
}

bool GadroCbeInterface::SetFromRegionInfo(const char* regionName, int device, int startPage, int startWord,
                                          int endPage, int endWord) {
  return guarded(m_chain != nullptr, m_fault, false, [&] {
    return SetCbeFromRegionInfo(*m_chain, regionName, device, startPage, startWord, endPage, endWord);
  });
}

bool GadroCbeInterface::DoFromRegionTranslation(int device) {
  return guarded(m_chain != nullptr, m_fault, false, [&] { return DoCbeFromRegionTranslation(*m_chain, device); });
}

std::string GadroCbeInterface::DateText() { return gadroTodayText(); }

bool GadroCbeInterface::InsertChainPosition(ParameterMap* deviceStore, int position, int deviceCount) {
  return guarded(true, m_fault, false, [&] { return InsertCbeChainPosition(deviceStore, position, deviceCount); });
}

bool GadroCbeInterface::InsertFromRegionFill(ParameterMap* deviceStore, int device) {
  return guarded(m_chain != nullptr, m_fault, false, [&] { return InsertCbeFromRegionFill(*m_chain, deviceStore, device); });
}
