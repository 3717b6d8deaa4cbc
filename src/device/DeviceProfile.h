#pragma once
// The device profile: every answer about the device's family, die, package and options that the
// stages act on. It is read from the host's configuration once per generation (and once per chain
// device, under that device's names); family and die names are written nowhere else in the library.
#include <string>

#include "gadro/GadroParameterData.h"

// The core a core-instantiated die holds, by the prefix of its internal name "DIE_INT".
enum class gadroCoreVariant { eNotInstantiated, eUnnamed, eM7, eM1 };

struct gadroDeviceProfile {
  // ---- from the host's record -----------------------------------------------------------------
  const GadroDeviceInfo* m_deviceInfo = nullptr;
  bool m_smaSupport = false;  // the design's SMA serialisation, handed to every element written

  // ---- from the configuration (gadroReadDeviceProfile) ----------------------------------------
  // An ARM part: "CORE_INSTANTIATION" supported and "HIGH_SECURITY_FLOW" not. Its core is always
  // encrypted, the template tells its core variants apart, and the SVF enable checks the design key.
  bool m_armPart = false;
  // An ARM part with "SINGLE_KEY_ARM_DEVICE": it derives its one key from "PRG_INT_VALUE", encrypts
  // its FROM and NVM, and no file holds that key.
  bool m_singleKey = false;
  gadroCoreVariant m_coreVariant = gadroCoreVariant::eNotInstantiated;
  // The early-silicon die: longer erase wait and no pass-key match check, option or not.
  bool m_earlySiliconDie = false;
  // The early-silicon die without the option "VERIFICATION": programs from the "JESD71_ES" template,
  // SVF files without verify sections.
  bool m_earlySiliconFlow = false;
  // The family whose boundary-scan pattern follows the analog ports of the device data
  // ("DEVICE_BSR_INFO"), and whose user lock is 24 bits wide instead of 12.
  bool m_analogBsr = false;
  int m_ulockBits = 12;
  // False for the die that cannot verify an encrypted FROM.
  bool m_verifiesEncryptedFrom = true;
  // The internal die name "DIE_INT" that a template element's device list is matched with; absent
  // when the configuration has none.
  bool m_hasDieInt = false;
  std::string m_dieInt;
  // The external die name "DIE_EXT" that the store holds as "DevName" and the header names the device
  // by; empty, and m_hasDieExt false, when the configuration has none.
  bool m_hasDieExt = false;
  std::string m_dieExt;

  // An ARM part with two keys (not a single-key device): the "DUAL_KEY_SUPPORT" conditions.
  bool DualKeys() const { return m_armPart && !m_singleKey; }
};

// The configuration's answers for the device now configured; m_deviceInfo and m_smaSupport are
// left to the caller.
gadroDeviceProfile gadroReadDeviceProfile();

// Whether a device of that (host's) die name has SVF files beside its STAPL programs.
bool gadroDieWritesSvf(const std::string& deviceName);

// Whether the die name is a word (blank-separated) of the device list of a template element.
bool gadroDeviceListNames(const std::string& deviceList, const std::string& dieName);
