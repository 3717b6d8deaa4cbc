// The parameter records handed in by the host.
#include "gadro/GadroParameterData.h"

#include <stdexcept>

#include "data/KeyBlock.h"

namespace {

const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

// A key text's characters are overwritten before its memory is given back or reused.
void wipeKeyText(std::string& text) {
  if (!text.empty()) gadroWipe(&text[0], text.size());
  text.clear();
}

// An empty list answers with defaults; otherwise an index outside it is the caller's fault.
template <typename Vector>
const typename Vector::value_type& checkedEntry(const Vector& entries, int index) {
  if (static_cast<unsigned>(index) >= entries.size()) throw std::out_of_range("invalid vector<T> subscript");
  return entries[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- GadroDeviceInfo --------------------------------------------------------------------------

GadroDeviceInfo::GadroDeviceInfo() : m_tckFrequency(0) {}
GadroDeviceInfo::~GadroDeviceInfo() {}

// A copy reads exactly like an assigned record, padding included.
GadroDeviceInfo::GadroDeviceInfo(const GadroDeviceInfo& other) : m_tckFrequency(0) { *this = other; }

const GadroDeviceInfo& GadroDeviceInfo::operator=(const GadroDeviceInfo& other) {
  m_programName = other.m_programName;
  m_programVersion = other.m_programVersion;
  m_inFamilyName = other.m_inFamilyName;
  m_inDeviceName = other.m_inDeviceName;
  m_inPackageName = other.m_inPackageName;
  m_designName = other.m_designName;
  m_usercode = other.m_usercode;
  m_tckFrequency = other.m_tckFrequency;
  padUsercodeString();
  return *this;
}

const std::string& GadroDeviceInfo::GetProgramName() const { return m_programName; }
const std::string& GadroDeviceInfo::GetProgramVersion() const { return m_programVersion; }
const std::string& GadroDeviceInfo::GetInFamilyName() const { return m_inFamilyName; }
const std::string& GadroDeviceInfo::GetInDeviceName() const { return m_inDeviceName; }
const std::string& GadroDeviceInfo::GetInPackageName() const { return m_inPackageName; }
const std::string& GadroDeviceInfo::GetDesignName() const { return m_designName; }
const std::string& GadroDeviceInfo::GetUsercode() const { return m_usercode; }
unsigned GadroDeviceInfo::GetTCKFrequency() const { return m_tckFrequency; }

void GadroDeviceInfo::padUsercodeString() {
  if (m_usercode.empty()) return;
  if (m_usercode.size() < 8) m_usercode.insert(0, 8 - m_usercode.size(), '0');
  // Blanks, control characters and bytes above 127 (negative as signed char) become digits.
  for (std::size_t i = 0; i < 8; ++i)
    if (static_cast<signed char>(m_usercode[i]) <= 32) m_usercode[i] = '0';
}

// ---- features ---------------------------------------------------------------------------------

GadroFeatureBase::GadroFeatureBase(bool encrypt, const std::string& mapFile) : m_encrypt(encrypt), m_mapFile(mapFile) {}
GadroFeatureBase::GadroFeatureBase(const GadroFeatureBase& other)
    : m_encrypt(other.m_encrypt), m_mapFile(other.m_mapFile) {}
GadroFeatureBase::~GadroFeatureBase() {}

GadroFeatureBase& GadroFeatureBase::operator=(const GadroFeatureBase& other) {
  m_encrypt = other.m_encrypt;
  m_mapFile = other.m_mapFile;
  return *this;
}

bool GadroFeatureBase::IsEncrypt() const { return m_encrypt; }
const std::string& GadroFeatureBase::GetMapFile() const { return m_mapFile; }

GadroFeatureFpga::GadroFeatureFpga(bool encrypt, const std::string& mapFile) : GadroFeatureBase(encrypt, mapFile) {}
GadroFeatureFpga& GadroFeatureFpga::operator=(const GadroFeatureFpga& other) {
  GadroFeatureBase::operator=(other);
  return *this;
}
GadroFeatureBase::t_eFeatureType GadroFeatureFpga::GetType() const { return eFpga; }

GadroFeatureFrom::GadroFeatureFrom(bool encrypt, const std::string& mapFile, unsigned fromPerFile)
    : GadroFeatureBase(encrypt, mapFile), m_fromPerFile(fromPerFile) {}
GadroFeatureFrom& GadroFeatureFrom::operator=(const GadroFeatureFrom& other) {
  GadroFeatureBase::operator=(other);
  m_fromPerFile = other.m_fromPerFile;
  return *this;
}
GadroFeatureBase::t_eFeatureType GadroFeatureFrom::GetType() const { return eFrom; }
unsigned GadroFeatureFrom::GetFromPerFile() const { return m_fromPerFile; }

GadroFeatureNvm::GadroFeatureNvm(bool encrypt, const std::string& dataFile, const std::string& instanceName,
                                 int module)
    : GadroFeatureBase(encrypt, dataFile), m_nvmInstName(instanceName), m_nvmModule(module) {}
GadroFeatureNvm::GadroFeatureNvm(const GadroFeatureNvm& other)
    : GadroFeatureBase(other), m_nvmInstName(other.m_nvmInstName), m_nvmModule(other.m_nvmModule) {}
GadroFeatureNvm& GadroFeatureNvm::operator=(const GadroFeatureNvm& other) {
  GadroFeatureBase::operator=(other);
  m_nvmInstName = other.m_nvmInstName;
  m_nvmModule = other.m_nvmModule;
  return *this;
}
GadroFeatureBase::t_eFeatureType GadroFeatureNvm::GetType() const { return eNvm; }
const std::string& GadroFeatureNvm::GetNvmInstName() const { return m_nvmInstName; }
int GadroFeatureNvm::GetNvmModule() const { return m_nvmModule; }

// ---- GadroParameterData -----------------------------------------------------------------------

GadroParameterData::GadroParameterData()
    : m_lockId(0),
      m_reserved(0),
      m_smaSupport(false),
      m_programSecuredDev(false),
      m_programSecuritySetting(false),
      m_coreFeature(false, ""),
      m_fromFeature(false, "", 0) {}

GadroParameterData::~GadroParameterData() {
  wipeKeyText(m_passCode);
  wipeKeyText(m_aesCode);
}

GadroParameterData::GadroParameterData(const GadroParameterData& other) : GadroParameterData() { *this = other; }

const GadroParameterData& GadroParameterData::operator=(const GadroParameterData& other) {
  m_deviceInfo = other.m_deviceInfo;
  m_lockId = other.m_lockId;
  if (this != &other) {
    wipeKeyText(m_passCode);
    wipeKeyText(m_aesCode);
  }
  m_passCode = other.m_passCode;
  m_outputFileName = other.m_outputFileName;
  m_reserved = other.m_reserved;
  m_smaSupport = other.m_smaSupport;
  m_aesCode = other.m_aesCode;
  m_programSecuredDev = other.m_programSecuredDev;
  m_programSecuritySetting = other.m_programSecuritySetting;
  m_coreFeature = other.m_coreFeature;
  m_fromFeature = other.m_fromFeature;
  m_nvmFeatures = other.m_nvmFeatures;
  return *this;
}

const GadroDeviceInfo& GadroParameterData::GetDeviceInfo() const { return m_deviceInfo; }
unsigned GadroParameterData::GetLockID() const { return m_lockId; }
const std::string& GadroParameterData::GetPassCode() const { return m_passCode; }
const std::string& GadroParameterData::GetAesCode() const { return m_aesCode; }
const std::string& GadroParameterData::GetOutputFileName() const { return m_outputFileName; }
bool GadroParameterData::IsZelvoSMASupport() const { return m_smaSupport; }
bool GadroParameterData::IsProgramSecuredDev() const { return m_programSecuredDev; }
bool GadroParameterData::IsProgramSecuritySetting() const { return m_programSecuritySetting; }
bool GadroParameterData::IsEncryptCore() const { return m_coreFeature.IsEncrypt(); }
const std::string& GadroParameterData::GetCoreFileName() const { return m_coreFeature.GetMapFile(); }
bool GadroParameterData::IsEncryptFrom() const { return m_fromFeature.IsEncrypt(); }
const std::string& GadroParameterData::GetFromMapFileName() const { return m_fromFeature.GetMapFile(); }
unsigned GadroParameterData::GetFromPerFile() const { return m_fromFeature.GetFromPerFile(); }
int GadroParameterData::GetNumberOfNvmInst() const { return static_cast<int>(m_nvmFeatures.size()); }

bool GadroParameterData::IsEncryptNvm(int index) const {
  return !m_nvmFeatures.empty() && checkedEntry(m_nvmFeatures, index).IsEncrypt();
}

const std::string& GadroParameterData::GetNvmFileName(int index) const {
  return m_nvmFeatures.empty() ? emptyText() : checkedEntry(m_nvmFeatures, index).GetMapFile();
}

const std::string& GadroParameterData::GetNvmInstanceName(int index) const {
  return m_nvmFeatures.empty() ? emptyText() : checkedEntry(m_nvmFeatures, index).GetNvmInstName();
}

int GadroParameterData::GetNvmModule(int index) const {
  return m_nvmFeatures.empty() ? -1 : checkedEntry(m_nvmFeatures, index).GetNvmModule();
}
