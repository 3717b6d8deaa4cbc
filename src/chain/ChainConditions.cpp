// Node conditions in chain mode: what a device carries comes from the flags of its store.
#include "GadroGenerator.h"
#include "chain/ChainStore.h"
#include "config/gadroConfig.h"
#include "template/NodeConditions.h"
#include "xml/gadroDOMDoc.h"

namespace {
bool storeEquals(const ParameterMap* store, const std::string& name, const char* text) {
  const std::string* value = cbeStoreText(store, name);
  return value != nullptr && ZelvoCmp(value->c_str(), text) == 0;
}
}  // namespace

bool GadroGenerator::gadroCbeSkip(xercesc::DOMNode* node, gadroDOMDoc& document, ParameterMap* store,
                                  bool writeSecHeader, bool writeCore, bool writeFrom, bool encryptCore,
                                  bool encryptFrom, bool /*writeDmk*/, bool writePassCode) {
  const std::string def = document.GetAttributeValue(node, "DEF");
  if (!def.empty()) {
    if (def == "PRG_BSR_SET_IO_=skipon_SAMPLE") {
      if (cbeStoreHas(store, "DefVarPRG_BSR_SET_IO") && storeEquals(store, "DefVarPRG_BSR_SET_IO", "SAMPLE"))
        return true;
    } else if (def == "PRG_BSR_SET_IO_=includeon_SAMPLE") {
      if (cbeStoreHas(store, "DefVarPRG_BSR_SET_IO") && !storeEquals(store, "DefVarPRG_BSR_SET_IO", "SAMPLE"))
        return true;
    } else if (gadroPackageCheckSkips(def)) {
      return true;
    } else if (def.find("DUAL_KEY_SUPPORT") != std::string::npos) {
      const bool dualKey = cbeStoreHas(store, "DUAL_KEY_SUPPORT");
      if (def == "DUAL_KEY_SUPPORT_include" && !dualKey) return true;
      if (def == "DUAL_KEY_SUPPORT_skip" && dualKey) return true;
      if (def == "DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC" &&
          !storeEquals(store, "DUAL_KEY_SUPPORT", "DKPASSKEYORNOCORESEC"))
        return true;
      if (def == "DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY" &&
          !storeEquals(store, "DUAL_KEY_SUPPORT", "DKCORESECNOPASSKEY"))
        return true;
    }
  }

  const std::string devices = document.GetAttributeValue(node, "DEVICES");
  if (!devices.empty()) {
    const std::string* dieName = cbeStoreText(store, "DeviceIntName");
    if (dieName != nullptr && gadroSkipDevice(*dieName, devices)) return true;
  }

  if (document.GetAttributeValue(node, "CBEDATA") == "FALSE") return true;

  const std::string skip = document.GetAttributeValue(node, "SKIP");
  if (skip == "SECON") {
    if (writeSecHeader) return true;
    if (document.GetAttributeValue(node, "ENCRYPT") == "ON" && !cbeStoreHas(store, "KDATA")) return true;
  } else if (skip == "SECONLY") {
    if (!writeCore && !writeFrom) return true;
  } else if (skip == "NONFIRST") {
    if (m_cbeDeviceIndex != m_firstTargetDevId) return true;
  }

  if (document.GetAttributeValue(node, "DEBUG") == "ON" && !m_debug) return true;

  const std::string sec = document.GetAttributeValue(node, "SEC");
  if (sec == "MATCH") {
    if (!writePassCode) return true;
  } else if (sec == "WRITE") {
    if (!writeSecHeader) return true;
    if (document.GetAttributeValue(node, "ENCRYPT") == "ON" && !cbeStoreHas(store, "DMK")) return true;
  }

  const std::string write = document.GetAttributeValue(node, "WRITE");
  if (write == "XFXC") {
    if (!writeCore && !writeFrom) return true;
  } else if (write == "NVM") {
    const bool oneDevice = m_cbeDeviceIndex >= 1;
    const std::vector<cbeNvmModuleData>* modules = nullptr;
    if (oneDevice && m_cbeNvmModules != nullptr && m_cbeDeviceIndex <= m_cbeDeviceCount)
      modules = m_cbeNvmModules[m_cbeDeviceIndex].get();
    if (oneDevice) {
      if (modules == nullptr) return true;
    } else {
      bool anyDevice = false;
      for (int device = 0; m_cbeNvmModules != nullptr && device <= m_cbeDeviceCount && !anyDevice; ++device)
        anyDevice = m_cbeNvmModules[device] != nullptr;
      if (!anyDevice) return true;
    }
    const std::string encrypt = document.GetAttributeValue(node, "ENCRYPT");
    if (encrypt == "ON" && !(oneDevice ? isAnyEncNvm(modules) : IsAnyEncNvm())) return true;
    if (encrypt == "OFF" && !(oneDevice ? isAnyPlainNvm(modules) : IsAnyPlainNvm())) return true;
  } else if (write == "CORE") {
    if (!writeCore) return true;
    const std::string encrypt = document.GetAttributeValue(node, "ENCRYPT");
    if (encrypt == "ON" && !encryptCore) return true;
    if (encrypt == "OFF" && encryptCore) return true;
  } else if (write == "FROM") {
    if (!writeFrom) return true;
    const std::string encrypt = document.GetAttributeValue(node, "ENCRYPT");
    if (encrypt == "ON" && !encryptFrom) return true;
    if (encrypt == "OFF" && encryptFrom) return true;
    // Serialised FROM content is never written in a chain.
    if (document.GetAttributeValue(node, "SERIAL_FROM") == "TRUE") return true;
  } else if (write == "SILSIG") {
    if (writeSecHeader) return true;
    if (storeEquals(store, "usercode", "00000000")) return true;
  }
  return false;
}
