// Security parameters of the template: pass key, AES keys with their check blocks, lock bits.
#include "data/Security.h"

#include <cstdio>
#include <string>

#include "data/AesKey.h"
#include "frame/gadroHexDigit.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "output/HexString.h"
#include "template/StoreLookup.h"

bool IsNvmEncrypted(const gadroSecurityState& security, const gadroDeviceProfile& profile,
                    const GadroParameterData& record, int index) {
  return (record.IsEncryptNvm(index) && security.m_programSecuredDev && !security.m_programSecuritySetting) ||
         profile.m_singleKey;
}

bool gadroOutputHoldsKeys(const gadroSecurityState& security, const gadroDeviceProfile& profile, bool svfFile) {
  // The SVF files write the design key only where they write the pass key; the STAPL program
  // stores every design key but a single-key device's.
  if (security.m_passKey) return true;
  return !svfFile && !security.m_aesKeys.empty() && !profile.m_singleKey;
}

bool gadroSetSecurityParameter(gadroSecurityState& security, const gadroDeviceProfile& profile, ParameterMap* store,
                               const GadroParameterData& parameterData) {
  std::string summary;
  bool permanent = false;
  if (security.m_programSecuritySetting) {
    if (!security.m_passKey) {
      gadroPrintError("the security setting requires a pass key.\n");
      return false;
    }
    permanent = true;
    for (std::size_t i = 0; i < kGadroKeyBytes; ++i) {
      if (security.m_passKey[i] != 0x00 && security.m_passKey[i] != 0xFF) permanent = false;
    }
    gadroSetParameter(gadroKey::kInitProgSecurity, store, "1");
    if (permanent) {
      summary += "PERMLOCK ";
      gadroSetParameter(gadroKey::kInitCheckSecurity, store, "0");
    } else {
      summary += "KEYED ";
      gadroSetParameter(gadroKey::kInitCheckSecurity, store, "1");
    }
  } else {
    gadroSetParameter(gadroKey::kInitCheckSecurity, store, "0");
    gadroSetParameter(gadroKey::kInitProgSecurity, store, "0");
    gadroSetParameter(gadroKey::kInitProgEncKey, store, "0");
  }

  if (security.m_passKey) {
    std::string ukey;
    for (std::size_t i = 0; i < kGadroKeyBytes; ++i) {
      ukey += gadroHexDigit(security.m_passKey[i] >> 4);
      ukey += gadroHexDigit(security.m_passKey[i]);
    }
    const bool stored = gadroSetParameter(gadroKey::kUkey, store, ukey);
    gadroWipe(&ukey[0], ukey.size());
    if (!stored) return false;
    if (!permanent) gadroSetParameter(gadroKey::kInitCheckSecurity, store, "1");
  }

  if (!security.m_aesKeys.empty()) {
    summary += "ENCRYPT ";
    gadroSetParameter(gadroKey::kInitProgEncKey, store, "0");
    if (security.m_encryptFrom) summary += "FROM ";
    if (security.m_encryptCore) summary += "CORE ";
    for (int i = 0; i < parameterData.GetNumberOfNvmInst(); ++i) {
      if (IsNvmEncrypted(security, profile, parameterData, i)) summary += "NVM_" + std::to_string(parameterData.GetNvmModule(i)) + " ";
    }
    const bool numbered = security.m_aesKeys.size() > 1;
    const bool singleKey = profile.m_singleKey;
    int n = 1;
    for (const gadroBitBuffer& key : security.m_aesKeys) {
      gadroBitBuffer check;
      if (!getKData(security, check, key)) return false;
      const std::string dmkName = numbered ? gadroKey::Numbered(gadroKey::kDmk, n) : gadroKey::kDmk;
      const std::string kdataName = numbered ? gadroKey::Numbered(gadroKey::kKdata, n) : gadroKey::kKdata;
      if (!singleKey) {
        HexString dmk(key.GetBytes(), static_cast<int>(key.GetBitCount()), "");
        if (!gadroSetParameter(dmkName, store, dmk.GetStr())) return false;
      }
      const HexString kdata(check.GetBytes(), static_cast<int>(check.GetBitCount()), "");
      if (!gadroSetParameter(kdataName, store, kdata.GetStr())) return false;
      ++n;
    }
  }

  const int lockBits = profile.m_ulockBits;
  std::string ulock = "#";
  for (int bit = lockBits - 1; bit >= 0; --bit) ulock += ((security.m_lockId >> bit) & 1U) ? '1' : '0';
  if (!gadroSetParameter(gadroKey::kUlock, store, ulock)) return false;

  gadroSetParameter(gadroKey::kSecurity, store, summary.empty() ? "Disable" : summary);
  return true;
}
