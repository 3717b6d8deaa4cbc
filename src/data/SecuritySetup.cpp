// The host record's keys and security flags into the security state.
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "data/KeyBlock.h"
#include "data/Security.h"
#include "data/SingleKey.h"
#include "data/gadroBitBuffer.h"
#include "config/gadroConfig.h"
#include "frame/gadroHexDigit.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

namespace {

// The key bytes reversed in byte and bit order as the working key, and appended to the AES keys as
// a new buffer.
bool InstallDesignKey(gadroSecurityState& security, const unsigned char keyBytes[16]) {
  gadroKeyBlock key = gadroNewKeyBlock();
  if (!key) return false;
  for (std::size_t i = 0; i < 16; ++i) key[15 - i] = gadroBitReverse(keyBytes[i]);
  // Filled in place, so that no copy of the key is left behind to wipe.
  security.m_aesKeys.emplace_back();
  security.m_aesKeys.back().AppendBytes(key.get(), 16);
  security.m_aesKeys.back().Flush();
  security.m_aesKey = std::move(key);
  return true;
}

}  // namespace

void KeyTextToBytes(const std::string& text, unsigned char out[16]) {
  for (std::size_t i = 0; i < 16; ++i) {
    const char high = 2 * i < text.size() ? text[2 * i] : '0';
    const char low = 2 * i + 1 < text.size() ? text[2 * i + 1] : '0';
    out[i] = static_cast<unsigned char>((gadroHexDigitValue(high) << 4) | gadroHexDigitValue(low));
  }
}

GadroErrorCode::GadroError_t gadroSetUpKeys(gadroSecurityState& security, ParameterMap* store,
                                            const GadroParameterData& parameterData,
                                            const gadroDeviceProfile& profile) {
  security.m_lockId = parameterData.GetLockID();
  // The pass key text as 16 bytes, when the host gave one.
  security.m_passKey.reset();
  if (!parameterData.GetPassCode().empty()) {
    security.m_passKey = gadroNewKeyBlock();
    if (!security.m_passKey) return GadroErrorCode::eOutOfMemory;
    KeyTextToBytes(parameterData.GetPassCode(), security.m_passKey.get());
  }

  // The design key text, stored reversed in byte and bit order as the first of the AES keys.
  security.m_aesKey.reset();
  if (!parameterData.GetAesCode().empty()) {
    unsigned char keyBytes[16];
    KeyTextToBytes(parameterData.GetAesCode(), keyBytes);
    const bool installed = InstallDesignKey(security, keyBytes);
    gadroWipe(keyBytes, sizeof keyBytes);
    if (!installed) return GadroErrorCode::eOutOfMemory;
  }

  // Security flags; FROM and core are encrypted only for a secured device outside the
  // security-setting flow.
  security.m_programSecuredDev = parameterData.IsProgramSecuredDev();
  security.m_programSecuritySetting = parameterData.IsProgramSecuritySetting();
  const bool encryptAllowed = security.m_programSecuredDev && !security.m_programSecuritySetting;
  security.m_encryptFrom = parameterData.IsEncryptFrom() && encryptAllowed;
  security.m_encryptCore = parameterData.IsEncryptCore() && encryptAllowed;

  // Core variant: "NotM7" and "NotM1" tell the template which core the die holds. An ARM part
  // always encrypts its core, and a single-key device also its FROM, under a device key built from
  // "PRG_INT_VALUE". A refused "NotM7" or "NotM1" does not stop the run.
  if (!profile.m_armPart) {
    gadroSetParameter(gadroKey::kNotM7, store, "1");
    gadroSetParameter(gadroKey::kNotM1, store, "1");
  } else {
    if (profile.m_coreVariant == gadroCoreVariant::eM7) {
      gadroSetParameter(gadroKey::kNotM7, store, "0");
      gadroSetParameter(gadroKey::kNotM1, store, "1");
    } else if (profile.m_coreVariant == gadroCoreVariant::eM1) {
      gadroSetParameter(gadroKey::kNotM1, store, "0");
      gadroSetParameter(gadroKey::kNotM7, store, "1");
    }
    security.m_encryptCore = true;
    if (profile.m_singleKey) {
      security.m_encryptFrom = true;
      char seeds[1024];
      if (gadroDefGetStr("PRG_INT_VALUE", seeds, sizeof seeds) != 0) {
        gadroPrintPrgIntValueUnset();
        return GadroErrorCode::eDeviceKeyError;
      }
      long w[4] = {0, 0, 0, 0};
      (void)std::sscanf(seeds, "%ld %ld %ld %ld", &w[0], &w[1], &w[2], &w[3]);
      gadroWipe(seeds, sizeof seeds);
      gadroKeyBlock built = gadroNewKeyBlock();
      if (!built) return GadroErrorCode::eOutOfMemory;
      BuildSingleKey(static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1]), static_cast<int32_t>(w[2]),
                     static_cast<int32_t>(w[3]), built.get());
      gadroWipe(w, sizeof w);
      if (!InstallDesignKey(security, built.get())) return GadroErrorCode::eOutOfMemory;
    }
  }
  return GadroErrorCode::eSuccess;
}
