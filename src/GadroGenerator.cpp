// Construction and destruction of the generator, and the driver that runs one generation.
#include "GadroGenerator.h"

#include <cstdio>
#include <new>

#include "config/gadroConfig.h"
#include "data/SingleKey.h"
#include "device/EarlySilicon.h"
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
      m_versionMapping(16),
      m_debug(false),
      m_smaSupport(false),
      m_cbeDeviceIndex(-1),
      m_firstTargetDevId(-1),
      m_cbeDeviceCount(0) {
  m_cbeParameterMaps.emplace_back(new ParameterMap);
  m_parameters = m_cbeParameterMaps.front().get();
}

// Owned objects are held by smart pointers; the key blocks wipe themselves on release.
GadroGenerator::~GadroGenerator() {
  if (m_progFile.is_open()) m_progFile.close();
}

void GadroGenerator::SetDeviceInfo(const GadroDeviceInfo* deviceInfo) { m_deviceInfo = deviceInfo; }
const GadroDeviceInfo* GadroGenerator::GetDeviceInfo() const { return m_deviceInfo; }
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
  std::string reason;  // the chain's writer reports a file that cannot be created by its stream state
  m_progFile.Open(fileName, false, reason);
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
  // Filled in place, so that no copy of the key is left behind to wipe.
  m_security.m_aesKeys.emplace_back();
  m_security.m_aesKeys.back().AppendBytes(key.get(), 16);
  m_security.m_aesKeys.back().Flush();
  m_security.m_aesKey = std::move(key);
  return true;
}

void GadroGenerator::gadroSetUpKeys(const GadroParameterData& parameterData) {
  m_security.m_lockId = parameterData.GetLockID();
  // The pass key text as 16 bytes, when the host gave one.
  m_security.m_passKey.reset();
  if (!parameterData.GetPassCode().empty()) {
    m_security.m_passKey = newKeyBlockOrThrow();
    KeyTextToBytes(parameterData.GetPassCode(), m_security.m_passKey.get());
  }

  // The design key text, stored reversed in byte and bit order as the first of the AES keys.
  m_security.m_aesKey.reset();
  if (!parameterData.GetAesCode().empty()) {
    unsigned char keyBytes[16];
    KeyTextToBytes(parameterData.GetAesCode(), keyBytes);
    const bool installed = InstallDesignKey(keyBytes);
    gadroWipe(keyBytes, sizeof keyBytes);
    if (!installed) throw std::bad_alloc();
  }

  // Security flags; FROM and core are encrypted only for a secured device outside the
  // security-setting flow.
  m_security.m_programSecuredDev = parameterData.IsProgramSecuredDev();
  m_security.m_programSecuritySetting = parameterData.IsProgramSecuritySetting();
  const bool encryptAllowed = m_security.m_programSecuredDev && !m_security.m_programSecuritySetting;
  m_security.m_encryptFrom = parameterData.IsEncryptFrom() && encryptAllowed;
  m_security.m_encryptCore = parameterData.IsEncryptCore() && encryptAllowed;

  // Core variant: "NotM7" and "NotM1" tell the template which core the die holds ("DIE_INT"). Outside
  // the high-security flow a core-instantiated die always encrypts its core, and a single-key device
  // also its FROM, under a device key built from "PRG_INT_VALUE". A refused "NotM7" or "NotM1" does
  // not stop the run.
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
    m_security.m_encryptCore = true;
    if (DefIsOptSupported("SINGLE_KEY_ARM_DEVICE") != 0) {
      m_security.m_encryptFrom = true;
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
}

GadroError_t GadroGenerator::operator()(const GadroParameterData& parameterData) {
  // Keep a copy of the host's record; the external die name becomes "DevName" once the store is loaded.
  m_parameterData = parameterData;
  const char* dieExt = gadroDefGet("DIE_EXT");
  const std::string devName = dieExt != nullptr ? dieExt : "";

  m_outputFileName = parameterData.GetOutputFileName();
  m_deviceInfo = &parameterData.GetDeviceInfo();
  gadroSetUpKeys(parameterData);

  // The device data sections into the store and the template map; a failure is reported once the
  // template has been looked up, so that the standard and "DevName" are set either way.
  gadroDdf loader;
  const bool deviceDataLoaded = loader.loadDeviceData(this, m_parameters, m_versionMapping);

  // The STAPL standard whose template the program is written from (the early-silicon rule).
  m_staplStandard = gadroTemplateStandard();

  if (!SetParameter("DevName", m_parameters, devName)) throw GadroErrorCode::eSetParameterError;

  // The template registered for that standard; the program itself always names "JESD71".
  const std::string standard = m_staplStandard;
  const auto algoTemplate = m_algoTemplates.find(standard);
  if (algoTemplate != m_algoTemplates.end()) m_algoTemplateFile = algoTemplate->second;
  m_staplStandard = "JESD71";
  if (!deviceDataLoaded) return GadroErrorCode::eDeviceDataError;
  if (algoTemplate == m_algoTemplates.end()) {
    SysPrintf("ERROR: no algorithm template for the STAPL standard %s.\n", standard.c_str());
    return GadroErrorCode::eDeviceDataError;
  }

  // FROM map: regions, page images and extra AES keys.
  if (!parameterData.GetFromMapFileName().empty() && !readFromMap(parameterData.GetFromMapFileName()))
    return GadroErrorCode::eFromMapError;

  // AES keys beyond the design key are programmed under a pass key only.
  if (m_security.m_aesKeys.size() > 1 && !m_security.m_passKey) return GadroErrorCode::ePassKeyRequired;

  // Core data file: the FPGA array bitstream and the lock pattern.
  if (!parameterData.GetCoreFileName().empty() && gadroEncodeArrayData(parameterData.GetCoreFileName()) != 0)
    return GadroErrorCode::eArrayDataError;

  // One bit-stream record per NVM instance. The store points into the module records, so the
  // vector must never move them.
  const int nvmCount = parameterData.GetNumberOfNvmInst();
  m_nvm.m_nvmModules.reserve(m_nvm.m_nvmModules.size() + static_cast<std::size_t>(nvmCount));
  for (int i = 0; i < nvmCount; ++i) {
    m_nvm.m_nvmModules.emplace_back();
    if (gadroReadNvmData(parameterData, i, parameterData.GetNvmModule(i)) != 0)
      return GadroErrorCode::eNvmDataError;
  }

  // The host's SMA choice, which the node writer hands to every element it writes.
  m_smaSupport = parameterData.IsZelvoSMASupport();

  // Boundary-scan patterns from the device database and the analog ports of the device data.
  int analogStartOffset = 0;
  int analogEndPortRemain = 0;
  std::list<int> analogBsrList;
  loader.getAnalogOffsets(analogStartOffset, analogEndPortRemain);
  loader.getAnalogBsrList(analogBsrList);
  if (!GetBSR(analogStartOffset, analogEndPortRemain, analogBsrList)) return GadroErrorCode::eParameterError;

  // The STAPL file or files, and the SVF files beside each when the host supports "SVF".
  return gadroWriteAlgoFile(parameterData);
}
