// Whether a template element applies to this generation: its condition attributes against the
// prepared data and the configuration.
#include "GadroGenerator.h"
#include "config/gadroConfig.h"
#include "data/NvmData.h"
#include "template/NodeConditions.h"
#include "xml/gadroDOMDoc.h"

namespace {

// The DEF attribute's dual-key conditions.
bool SkipForDualKey(const std::string& def, bool dualKeys, bool securityRequested, bool coreEncrypted) {
  if (def == "DUAL_KEY_SUPPORT_include") return !dualKeys;
  if (def == "DUAL_KEY_SUPPORT_skip") return dualKeys;
  if (def == "DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC") return !(dualKeys && (securityRequested || !coreEncrypted));
  if (def == "DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY") return !(dualKeys && !securityRequested && coreEncrypted);
  return false;
}

}  // namespace

bool GadroGenerator::IsAnyNvmInForm(bool encrypted) {
  if (m_writerHooks) return m_writerHooks->AnyNvmInForm(encrypted);
  return gadroAnyNvmInForm(m_nvm, encrypted);
}

bool GadroGenerator::IsAnyEncNvm() { return IsAnyNvmInForm(true); }
bool GadroGenerator::IsAnyPlainNvm() { return IsAnyNvmInForm(false); }

bool gadroPackageCheckSkips(const std::string& def) {
  if (def == "CHECKING_PACKAGE_TYPE") {
    std::string checking = "1";
    gadroDefGetString("CHECKING_PACKAGE_TYPE", checking);
    return checking == "0";
  }
  if (def == "PRG_VERIFY_PACKAGE") return gadroDefEquals("PRG_VERIFY_PACKAGE", "0");
  return false;
}

bool GadroGenerator::gadroSkip(xercesc::DOMNode* node, gadroDOMDoc& document) {
  auto attribute = [&](const char* name) { return document.GetAttributeValue(node, name); };
  const bool noAesKey = m_security.m_aesKeys.empty();
  const bool noArrayData = m_array.m_arrayData.empty();
  const std::size_t filePages = m_from.m_fromFilePages.size();

  const std::string def = attribute("DEF");
  if (!def.empty()) {
    if (def == "PRG_BSR_SET_IO_=skipon_SAMPLE") {
      if (gadroDefEquals("PRG_BSR_SET_IO", "SAMPLE")) return true;
    } else if (def == "PRG_BSR_SET_IO_=includeon_SAMPLE") {
      if (!gadroDefEquals("PRG_BSR_SET_IO", "SAMPLE")) return true;
    } else if (gadroPackageCheckSkips(def)) {
      return true;
    } else if (def.find("DUAL_KEY_SUPPORT") != std::string::npos) {
      if (SkipForDualKey(def, m_profile.DualKeys(), m_security.m_programSecuritySetting, m_parameterData.IsEncryptCore())) return true;
    }
  }

  const std::string devices = attribute("DEVICES");
  if (!devices.empty()) {
    if (m_profile.m_hasDieInt && gadroSkipDevice(m_profile.m_dieInt, devices)) return true;
  }

  if (attribute("CBEDATA") == "TRUE") return true;

  const std::string skip = attribute("SKIP");
  if (skip == "SECON") {
    if (m_security.m_programSecuritySetting) return true;
    if (attribute("ENCRYPT") == "ON" && noAesKey) return true;
  } else if (skip == "SECONLY") {
    if (noArrayData && filePages == 0) return true;
  }

  const std::string serial = attribute("SERIAL");
  if (serial == "SMA") {
    if (!(m_profile.m_smaSupport && filePages >= 2)) return true;
  } else if (serial == "GENERIC") {
    if (m_profile.m_smaSupport || filePages < 2) return true;
  }

  if (attribute("DEBUG") == "ON" && !m_debug) return true;

  const std::string sec = attribute("SEC");
  if (sec == "MATCH") {
    if (!m_security.m_passKey) return true;
  } else if (sec == "WRITE") {
    if (!m_security.m_programSecuritySetting) return true;
    if (attribute("ENCRYPT") == "ON" && noAesKey) return true;
  }

  const std::string write = attribute("WRITE");
  if (write == "XFXC") {
    if (noArrayData && filePages == 0) return true;
  } else if (write == "NVM") {
    if (!m_nvm.m_nvmDataHandler || m_nvm.m_nvmDataHandler->GetNumOfNvmPartition() == 0) return true;
    const std::string encrypt = attribute("ENCRYPT");
    if (m_nvm.m_curNvmModule != nullptr) {
      if (encrypt == "ON" && m_nvm.m_curNvmModule->m_encDataStream.GetBitCount() == 0) return true;
      if (encrypt == "OFF" && m_nvm.m_curNvmModule->m_dataStream.GetBitCount() == 0) return true;
    } else {
      if (encrypt == "ON" && !IsAnyEncNvm()) return true;
      if (encrypt == "OFF" && !IsAnyPlainNvm()) return true;
    }
  } else if (write == "CORE") {
    if (noArrayData) return true;
    const std::string encrypt = attribute("ENCRYPT");
    if (encrypt == "ON" && !m_security.m_encryptCore) return true;
    if (encrypt == "OFF" && m_security.m_encryptCore) return true;
  } else if (write == "FROM") {
    if (filePages == 0) return true;
    const std::string encrypt = attribute("ENCRYPT");
    if (encrypt == "ON" && !m_security.m_encryptFrom) return true;
    if (encrypt == "OFF" && m_security.m_encryptFrom) return true;
    const std::string serialFrom = attribute("SERIAL_FROM");
    if (serialFrom == "TRUE" && filePages <= 1) return true;
    if (serialFrom == "FALSE" && filePages > 1) return true;
  } else if (write == "SILSIG") {
    if (m_security.m_programSecuritySetting) return true;
    const GadroDeviceInfo& info =
        m_profile.m_deviceInfo != nullptr ? *m_profile.m_deviceInfo : m_parameterData.GetDeviceInfo();
    if (info.GetUsercode().empty()) return true;
  }
  return false;
}
