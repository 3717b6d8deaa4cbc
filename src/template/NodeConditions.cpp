// Whether a template element applies: its condition attributes against the facts of the writer.
#include "template/NodeConditions.h"

#include "config/gadroConfig.h"
#include "device/DeviceProfile.h"
#include "xml/gadroDOMDoc.h"

namespace {

using Facts = gadroConditionFacts;

// The DEF values "CHECKING_PACKAGE_TYPE" and "PRG_VERIFY_PACKAGE" test configuration variables:
// true when the value is one of them and its variable says skip.
bool packageCheckSkips(const std::string& def) {
  if (def == "CHECKING_PACKAGE_TYPE") {
    std::string checking = "1";
    gadroDefGetString("CHECKING_PACKAGE_TYPE", checking);
    return checking == "0";
  }
  if (def == "PRG_VERIFY_PACKAGE") return gadroDefEquals("PRG_VERIFY_PACKAGE", "0");
  return false;
}

bool defSkips(const std::string& def, const Facts& facts) {
  if (def == "PRG_BSR_SET_IO_=skipon_SAMPLE") return facts.bsrSetIoSample.value_or(false);
  if (def == "PRG_BSR_SET_IO_=includeon_SAMPLE") return !facts.bsrSetIoSample.value_or(true);
  if (packageCheckSkips(def)) return true;
  if (def.find("DUAL_KEY_SUPPORT") == std::string::npos) return false;
  if (def == "DUAL_KEY_SUPPORT_include") return !facts.dualKey;
  if (def == "DUAL_KEY_SUPPORT_skip") return facts.dualKey;
  if (def == "DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC") return !facts.dualKeyPassKeyOrNoCoreSec;
  if (def == "DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY") return !facts.dualKeyCoreSecNoPassKey;
  return false;
}

// ENCRYPT="ON" skips unless the content is there encrypted, "OFF" unless it is there plain.
bool encryptSkips(const std::string& encrypt, bool encrypted, bool plain) {
  return (encrypt == "ON" && !encrypted) || (encrypt == "OFF" && !plain);
}

}  // namespace

bool gadroConditionsSkip(xercesc::DOMNode* node, gadroDOMDoc& document, const gadroConditionFacts& facts) {
  auto attribute = [&](const char* name) { return document.GetAttributeValue(node, name); };

  const std::string def = attribute("DEF");
  if (!def.empty() && defSkips(def, facts)) return true;

  const std::string devices = attribute("DEVICES");
  if (!devices.empty() && facts.dieName && !gadroDeviceListNames(devices, *facts.dieName)) return true;

  if (attribute("CBEDATA") == (facts.chain ? "FALSE" : "TRUE")) return true;

  const std::string skip = attribute("SKIP");
  if (skip == "SECON") {
    if (facts.securitySetting) return true;
    if (attribute("ENCRYPT") == "ON" && !facts.keyData) return true;
  } else if (skip == "SECONLY") {
    if (!facts.writesCore && !facts.writesFrom) return true;
  } else if (skip == "NONFIRST") {
    if (facts.notFirstDevice) return true;
  }

  if (facts.serial != Facts::Serial::kUntested) {
    const std::string serial = attribute("SERIAL");
    if (serial == "SMA" && facts.serial != Facts::Serial::kSma) return true;
    if (serial == "GENERIC" && facts.serial != Facts::Serial::kGeneric) return true;
  }

  if (attribute("DEBUG") == "ON" && !facts.debug) return true;

  const std::string sec = attribute("SEC");
  if (sec == "MATCH") {
    if (!facts.passKey) return true;
  } else if (sec == "WRITE") {
    if (!facts.securitySetting) return true;
    if (attribute("ENCRYPT") == "ON" && !facts.designKey) return true;
  }

  const std::string write = attribute("WRITE");
  if (write == "XFXC") {
    if (!facts.writesCore && !facts.writesFrom) return true;
  } else if (write == "NVM") {
    if (!facts.nvm) return true;
    if (encryptSkips(attribute("ENCRYPT"), facts.nvmEncrypted, facts.nvmPlain)) return true;
  } else if (write == "CORE") {
    if (!facts.writesCore) return true;
    if (encryptSkips(attribute("ENCRYPT"), facts.encryptCore, !facts.encryptCore)) return true;
  } else if (write == "FROM") {
    if (!facts.writesFrom) return true;
    if (encryptSkips(attribute("ENCRYPT"), facts.encryptFrom, !facts.encryptFrom)) return true;
    const std::string serialFrom = attribute("SERIAL_FROM");
    if (serialFrom == "TRUE" && !facts.serialFrom) return true;
    if (serialFrom == "FALSE" && facts.serialFrom) return true;
  } else if (write == "SILSIG") {
    if (facts.securitySetting) return true;
    if (!facts.usercode) return true;
  }
  return false;
}
