// Construction and destruction of the generator, and the driver that runs one generation.
#include "GadroGenerator.h"

#include <cstdio>

#include "config/gadroConfig.h"
#include "data/ArrayData.h"
#include "data/FromMap.h"
#include "data/NvmData.h"
#include "data/Security.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "gadroddf.h"
#include "host/ZelvoText.h"
#include "output/OutputPath.h"
#include "template/StoreLookup.h"

using GadroErrorCode::GadroError_t;

GadroGenerator::GadroGenerator()
    : m_parameters(nullptr),
      m_debug(false) {
  m_chain.m_cbeParameterMaps.emplace_back(new ParameterMap);
  m_parameters = m_chain.m_cbeParameterMaps.front().get();
}

// Owned objects are held by smart pointers; the key blocks wipe themselves on release.
GadroGenerator::~GadroGenerator() { gadroCloseProgFile(m_output); }

void GadroGenerator::SetDeviceInfo(const GadroDeviceInfo* deviceInfo) { m_profile.m_deviceInfo = deviceInfo; }
const GadroDeviceInfo* GadroGenerator::GetDeviceInfo() const { return m_profile.m_deviceInfo; }
void GadroGenerator::SetFirstTargetDevID(int targetId) { m_chain.m_firstTargetDevId = targetId; }

void GadroGenerator::OpenProgFile(const char* fileName) { gadroOpenProgFile(m_output, fileName); }

void GadroGenerator::CloseProgFile() { gadroCloseProgFile(m_output); }

int GadroGenerator::GetOutputFileIOStatus() const { return m_output.m_progFile.fail() ? 1 : 0; }

// The store members of the chain facade and the chain writer, over the free functions of the store
// (template/StoreLookup.h).
bool GadroGenerator::SetParameter(const std::string& name, ParameterMap* store, const std::string& text) {
  return gadroSetParameter(name, store, text);
}

bool GadroGenerator::InsertParameter(ParameterMap* store, const std::string& name, const std::string& text) {
  return gadroSetParameter(name, store, text);
}

bool GadroGenerator::FindParameterIsOne(ParameterMap* store, const std::string& name) {
  return gadroParameterIsOne(store, name);
}

std::string GadroGenerator::GetStrParameterVal(const std::string& name, const std::string& defaultText) {
  return gadroParameterText(m_parameters, name, defaultText);
}

uint32_t GadroGenerator::GetHexValue(const std::string& name, ParameterMap* store) {
  return gadroParameterHexValue(store, name);
}

ParameterMap* GadroGenerator::GetMapParameter() { return m_parameters; }

ParameterMap* GadroGenerator::GetMapParameter(int deviceTargetId) {
  for (const auto& store : m_chain.m_cbeParameterMaps) {
    const rpParameter* found = gadroFindParameter(store.get(), gadroKey::kDeviceTargetId);
    if (found != nullptr && ZelvoAToI(found->m_text.c_str()) == deviceTargetId) return store.get();
  }
  return nullptr;
}

bool GadroGenerator::SetMapParameter(ParameterMap* store) {
  if (store == nullptr) return false;
  bool listed = false;
  for (const auto& known : m_chain.m_cbeParameterMaps)
    if (known.get() == store) listed = true;
  if (!listed) m_chain.m_cbeParameterMaps.emplace_back(store);
  m_parameters = store;
  return true;
}

const char* GadroGenerator::GetDesignChecksum() {
  const rpParameter* found = gadroFindParameter(m_parameters, gadroKey::kHexChecksum);
  return found != nullptr ? found->m_text.c_str() : nullptr;
}

// The classification members, answered by the device profile.
int GadroGenerator::ConvertPackageType(const char* packageName) const {
  return packageName == nullptr ? 0 : GadroDeviceInfo::GetK5ExtPackageEnum(packageName);
}

// A host's question outside a generation: the configuration as it stands now.
bool GadroGenerator::IsArmPart() { return gadroReadDeviceProfile().m_armPart; }

// The chain conditions' NVM question: the chain writer's hooks answer for every device of the chain.
bool GadroGenerator::IsAnyEncNvm() {
  return m_chain.m_writerHooks ? m_chain.m_writerHooks->AnyNvmInForm(true) : gadroAnyNvmInForm(m_nvm, true);
}

bool GadroGenerator::IsAnyPlainNvm() {
  return m_chain.m_writerHooks ? m_chain.m_writerHooks->AnyNvmInForm(false) : gadroAnyNvmInForm(m_nvm, false);
}

GadroError_t GadroGenerator::operator()(const GadroParameterData& parameterData) {
  // Keep a copy of the host's record; the external die name becomes "DevName" once the store is loaded.
  m_parameterData = parameterData;
  const char* dieExt = gadroDefGet("DIE_EXT");
  const std::string devName = dieExt != nullptr ? dieExt : "";

  m_output.m_outputFileName = parameterData.GetOutputFileName();
  // The device profile, read once for the whole run.
  m_profile = gadroReadDeviceProfile();
  m_profile.m_deviceInfo = &parameterData.GetDeviceInfo();
  m_profile.m_smaSupport = parameterData.IsZelvoSMASupport();
  const GadroError_t keys = gadroSetUpKeys(m_security, m_parameters, parameterData, m_profile);
  if (keys != GadroErrorCode::eSuccess) return keys;

  // The device data sections into the store and the template map; a failure is reported once the
  // template has been looked up, so that the standard and "DevName" are set either way.
  gadroDdf loader;
  const bool deviceDataLoaded = loader.loadDeviceData(m_templates.m_algoTemplates, m_parameters, m_templates.m_versionMapping, m_profile);

  // The STAPL standard whose template the program is written from (the early-silicon rule).
  m_templates.m_staplStandard = m_profile.TemplateStandard();

  if (!gadroSetParameter(gadroKey::kDevName, m_parameters, devName)) return GadroErrorCode::eSetParameterError;

  // The template registered for that standard; the program itself always names "JESD71".
  const std::string standard = m_templates.m_staplStandard;
  const auto algoTemplate = m_templates.m_algoTemplates.find(standard);
  if (algoTemplate != m_templates.m_algoTemplates.end()) m_templates.m_algoTemplateFile = algoTemplate->second;
  m_templates.m_staplStandard = "JESD71";
  if (!deviceDataLoaded) return GadroErrorCode::eDeviceDataError;
  if (algoTemplate == m_templates.m_algoTemplates.end()) {
    gadroPrintError("no algorithm template for the STAPL standard %s.\n", standard.c_str());
    return GadroErrorCode::eDeviceDataError;
  }

  // FROM map: regions, page images and extra AES keys.
  if (!parameterData.GetFromMapFileName().empty() && !readFromMap(m_from, m_security, m_parameters, parameterData.GetFromMapFileName()))
    return GadroErrorCode::eFromMapError;

  // AES keys beyond the design key are programmed under a pass key only.
  if (m_security.m_aesKeys.size() > 1 && !m_security.m_passKey) return GadroErrorCode::ePassKeyRequired;

  // Core data file: the FPGA array bitstream and the lock pattern.
  if (!parameterData.GetCoreFileName().empty() && gadroEncodeArrayData(m_array, m_security, m_parameters, parameterData.GetCoreFileName()) != 0)
    return GadroErrorCode::eArrayDataError;

  // One bit-stream record per NVM instance. The store points into the module records, so the
  // vector must never move them.
  const int nvmCount = parameterData.GetNumberOfNvmInst();
  m_nvm.m_nvmModules.reserve(m_nvm.m_nvmModules.size() + static_cast<std::size_t>(nvmCount));
  for (int i = 0; i < nvmCount; ++i) {
    m_nvm.m_nvmModules.emplace_back();
    if (gadroReadNvmData(m_nvm, m_security, m_profile, parameterData, i, parameterData.GetNvmModule(i)) != 0)
      return GadroErrorCode::eNvmDataError;
  }

  // Boundary-scan patterns from the device database and the analog ports of the device data.
  gadroAnalogBsr analog;
  loader.getAnalogOffsets(analog.startOffset, analog.endPortRemain);
  loader.getAnalogBsrList(analog.positions);
  if (!gadroBuildBoundaryScan(m_boundaryScan, m_profile, analog, m_parameters)) return GadroErrorCode::eParameterError;

  // The STAPL file or files, and the SVF files beside each when the host supports "SVF".
  return gadroWriteAlgoFile(parameterData);
}
