// Construction and destruction of the generator, and the driver that runs one generation.
#include "GadroGenerator.h"

#include <cstdio>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/gadroConfig.h"
#include "frame/gadroHexDigit.h"
#include "gadroddf.h"
#include "host/SysPrint.h"
#include "host/ZelvoText.h"

using GadroErrorCode::GadroError_t;

namespace {

gadroKeyBlock newKeyBlockOrThrow() {
  gadroKeyBlock block = gadroNewKeyBlock();
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

GadroGenerator::GadroGenerator()
    : m_deviceInfo(nullptr),
      m_parameters(nullptr),
      m_curNvmModule(nullptr),
      m_versionMapping(16),
      m_lockId(0),
      m_encryptFrom(false),
      m_encryptCore(false),
      m_debug(false),
      m_programSecuritySetting(false),
      m_programSecuredDev(false),
      m_smaSupport(false),
      m_cbeUse(false),
      m_cbeDeviceIndex(-1),
      m_firstTargetDevId(-1),
      m_cbeDeviceCount(0) {
  m_cbeParameterMaps.emplace_back(new ParameterMap);
  m_parameters = m_cbeParameterMaps.front().get();
  m_zeroKey = newKeyBlockOrThrow();
}

// Owned objects are held by smart pointers; the key blocks wipe themselves on release.
GadroGenerator::~GadroGenerator() {
  if (m_progFile.is_open()) m_progFile.close();
}

void GadroGenerator::SetDeviceInfo(const GadroDeviceInfo* deviceInfo) { m_deviceInfo = deviceInfo; }
const GadroDeviceInfo* GadroGenerator::GetDeviceInfo() const { return m_deviceInfo; }
void GadroGenerator::SetCbeUse(bool cbeUse) { m_cbeUse = cbeUse; }
void GadroGenerator::SetFirstTargetDevID(int targetId) { m_firstTargetDevId = targetId; }

void GadroGenerator::OpenProgFile(const char* fileName) {
  if (m_progFile.is_open()) m_progFile.close();
  // Each chain file has a CRC of its own text, as each single-device file has.
  m_crc.init_crc();
  if (fileName == nullptr) {
    m_outputFileName.clear();
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  m_outputFileName = fileName;
  m_progFile.clear();
  m_progFile.open(fileName, std::ios::out | std::ios::trunc);
}

void GadroGenerator::gadroOpenOutputFile(const std::string& fileName, bool holdsKeys) {
  if (holdsKeys) {
    const int descriptor = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (descriptor >= 0) {
      // An earlier file of that name keeps its mode on O_CREAT.
      (void)::fchmod(descriptor, S_IRUSR | S_IWUSR);
      ::close(descriptor);
    }
  }
  m_progFile.clear();
  m_progFile.open(fileName, std::ios::out | std::ios::trunc);
}

void GadroGenerator::CloseProgFile() {
  if (m_progFile.is_open()) m_progFile.close();
}

int GadroGenerator::GetOutputFileIOStatus() const { return m_progFile.fail() ? 1 : 0; }

void GadroGenerator::KeyTextToBytes(const std::string& text, unsigned char out[16]) {
  for (std::size_t i = 0; i < 16; ++i) {
    const char high = 2 * i < text.size() ? text[2 * i] : '0';
    const char low = 2 * i + 1 < text.size() ? text[2 * i + 1] : '0';
    out[i] = static_cast<unsigned char>((gadroHexDigitValue(high) << 4) | gadroHexDigitValue(low));
  }
}

bool GadroGenerator::InstallDesignKey(const unsigned char keyBytes[16]) {
  gadroKeyBlock key = gadroNewKeyBlock();
  if (!key) return false;
  for (std::size_t i = 0; i < 16; ++i) key[15 - i] = gadroBitReverse(keyBytes[i]);
  gadroBitBuffer buffer;
  buffer.AppendBytes(key.get(), 16);
  buffer.Flush();
  m_aesKeys.push_back(buffer);
  gadroWipe(buffer.data(), buffer.size());
  m_aesKey = std::move(key);
  return true;
}

GadroError_t GadroGenerator::operator()(const GadroParameterData& parameterData) {
  // 1. The record and the external die name.
  m_parameterData = parameterData;
  m_lockId = parameterData.GetLockID();
  const char* dieExt = gadroDefGet("DIE_EXT");
  const std::string devName = dieExt != nullptr ? dieExt : "";

  // 2. Pass key.
  m_passKey.reset();
  if (!parameterData.GetPassCode().empty()) {
    m_passKey = newKeyBlockOrThrow();
    KeyTextToBytes(parameterData.GetPassCode(), m_passKey.get());
  }

  // 3. AES design key.
  m_aesKey.reset();
  if (!parameterData.GetAesCode().empty()) {
    unsigned char keyBytes[16];
    KeyTextToBytes(parameterData.GetAesCode(), keyBytes);
    const bool installed = InstallDesignKey(keyBytes);
    gadroWipe(keyBytes, sizeof keyBytes);
    if (!installed) throw std::bad_alloc();
  }

  // 4. Output name, security flags and encryption choices.
  m_outputFileName = parameterData.GetOutputFileName();
  m_programSecuredDev = parameterData.IsProgramSecuredDev();
  m_programSecuritySetting = parameterData.IsProgramSecuritySetting();
  const bool encryptAllowed = m_programSecuredDev && !m_programSecuritySetting;
  m_encryptFrom = parameterData.IsEncryptFrom() && encryptAllowed;
  m_encryptCore = parameterData.IsEncryptCore() && encryptAllowed;
  m_deviceInfo = &parameterData.GetDeviceInfo();

  // 5. Core variant; a refused "NotM7" or "NotM1" does not stop the run.
  if (DefIsOptSupported("HIGH_SECURITY_FLOW") != 0 || DefIsOptSupported("CORE_INSTANTIATION") == 0) {
    SetParameter("NotM7", m_parameters, "1");
    SetParameter("NotM1", m_parameters, "1");
  } else {
    const char* dieInt = gadroDefGet("DIE_INT");
    const char* die = dieInt != nullptr ? dieInt : "";
    if (ZelvoNCmp(die, "M7", 2) == 0) {
      SetParameter("NotM7", m_parameters, "0");
      SetParameter("NotM1", m_parameters, "1");
    } else if (ZelvoNCmp(die, "M1", 2) == 0) {
      SetParameter("NotM1", m_parameters, "0");
      SetParameter("NotM7", m_parameters, "1");
    }
    m_encryptCore = true;
    if (DefIsOptSupported("SINGLE_KEY_ARM_DEVICE") != 0) {
      m_encryptFrom = true;
      char seeds[1024];
      if (gadroDefGetStr("PRG_INT_VALUE", seeds, sizeof seeds) != 0) {
        SysPrintf("ERROR: PRG_INT_VALUE def variable is not set.\n");
        throw false;
      }
      long w[4] = {0, 0, 0, 0};
      (void)std::sscanf(seeds, "%ld %ld %ld %ld", &w[0], &w[1], &w[2], &w[3]);
      gadroWipe(seeds, sizeof seeds);
      gadroKeyBlock built = newKeyBlockOrThrow();
      BuildSingleKey(static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1]), static_cast<int32_t>(w[2]),
                     static_cast<int32_t>(w[3]), built.get());
      gadroWipe(w, sizeof w);
      if (!InstallDesignKey(built.get())) throw std::bad_alloc();
    }
  }

  // 6. Device data; a failure is reported at step 9.
  gadroDdf loader;
  const bool deviceDataLoaded = loader.loadDeviceData(this, m_parameters, m_versionMapping);

  // 7. Standard name.
  const bool earlySilicon = DefIsOptSupported("VERIFICATION") == 0 && gadroDefEquals("DIE", "KQ3T3F8");
  m_staplStandard = earlySilicon ? "JESD71_ES" : "JESD71";

  // 8. Device name.
  if (!SetParameter("DevName", m_parameters, devName)) throw GadroErrorCode::eSetParameterError;

  // 9. Template of the standard.
  const std::string standard = m_staplStandard;
  const auto algoTemplate = m_algoTemplates.find(standard);
  if (algoTemplate != m_algoTemplates.end()) m_algoTemplateFile = algoTemplate->second;
  m_staplStandard = "JESD71";
  if (!deviceDataLoaded) return GadroErrorCode::eDeviceDataError;
  if (algoTemplate == m_algoTemplates.end()) {
    SysPrintf("ERROR: no algorithm template for the STAPL standard %s.\n", standard.c_str());
    return GadroErrorCode::eDeviceDataError;
  }

  // 10. FROM map.
  if (!parameterData.GetFromMapFileName().empty() && !readFromMap(parameterData.GetFromMapFileName()))
    return GadroErrorCode::eFromMapError;

  // 11. Extra keys need a pass key.
  if (m_aesKeys.size() > 1 && !m_passKey) return GadroErrorCode::ePassKeyRequired;

  // 12. Core array data.
  if (!parameterData.GetCoreFileName().empty() && gadroEncodeArrayData(parameterData.GetCoreFileName()) != 0)
    return GadroErrorCode::eArrayDataError;

  // 13. NVM modules. The store points into the module records, so the vector must never move them.
  const int nvmCount = parameterData.GetNumberOfNvmInst();
  m_nvmModules.reserve(m_nvmModules.size() + static_cast<std::size_t>(nvmCount));
  for (int i = 0; i < nvmCount; ++i) {
    m_nvmModules.emplace_back();
    if (gadroReadNvmData(parameterData, i, parameterData.GetNvmModule(i)) != 0)
      return GadroErrorCode::eNvmDataError;
  }

  // 14.
  m_smaSupport = parameterData.IsZelvoSMASupport();

  // 15. Boundary-scan pattern.
  int analogStartOffset = 0;
  int analogEndPortRemain = 0;
  std::list<int> analogBsrList;
  loader.getAnalogOffsets(analogStartOffset, analogEndPortRemain);
  loader.getAnalogBsrList(analogBsrList);
  if (!GetBSR(analogStartOffset, analogEndPortRemain, analogBsrList)) return GadroErrorCode::eParameterError;

  // 16. The programming files.
  return gadroWriteAlgoFile(parameterData);
}
