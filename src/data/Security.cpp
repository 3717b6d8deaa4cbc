// Security parameters of the template: pass key, AES keys with their check blocks, lock bits.
#include <cstdio>
#include <string>

#include "GadroGenerator.h"
#include "config/gadroConfig.h"
#include "data/DataScope.h"
#include "data/gadroEncrypt.h"
#include "frame/gadroHexDigit.h"
#include "host/SysPrint.h"

bool GadroGenerator::loadAesKey(const gadroBitBuffer& key) {
  deleteAesKey();
  m_security.m_aesKey = gadroNewKeyBlock();
  if (!m_security.m_aesKey) return false;
  gadroBufferToBlock(key, m_security.m_aesKey.get());
  return true;
}

// The key block's deleter wipes the bytes before they go back to the heap.
void GadroGenerator::deleteAesKey() { m_security.m_aesKey.reset(); }

bool GadroGenerator::getKData(gadroBitBuffer& out, const gadroBitBuffer& key) {
  if (!loadAesKey(key)) return false;
  gadroScopeExit releaseKey([this] { deleteAesKey(); });
  gadroEncrypt engine;
  engine.MakeKey(m_security.m_aesKey.get(), kGadroZeroChain, 16, 16);
  unsigned char check[16];
  engine.EncryptChained(kGadroZeroChain, check);
  gadroAppendBlock(out, check);
  return true;
}

bool GadroGenerator::IsSingleKeyDevice() {
  return !DefIsOptSupported("HIGH_SECURITY_FLOW") && DefIsOptSupported("CORE_INSTANTIATION") &&
         DefIsOptSupported("SINGLE_KEY_ARM_DEVICE");
}

bool GadroGenerator::gadroOutputHoldsKeys(bool svfFile) {
  // The SVF files write the design key only where they write the pass key; the STAPL program
  // stores every design key but a single-key device's.
  if (m_security.m_passKey) return true;
  return !svfFile && !m_security.m_aesKeys.empty() && !IsSingleKeyDevice();
}

bool GadroGenerator::gadroSetSecurityParameter(const GadroParameterData& parameterData) {
  std::string summary;
  bool permanent = false;
  if (m_security.m_programSecuritySetting) {
    if (!m_security.m_passKey) {
      SysPrintf("gadroSecurity ERROR: the security setting requires a pass key.\n");
      return false;
    }
    permanent = true;
    for (std::size_t i = 0; i < kGadroKeyBytes; ++i) {
      if (m_security.m_passKey[i] != 0x00 && m_security.m_passKey[i] != 0xFF) permanent = false;
    }
    SetParameter("InitProgSecurity", m_parameters, "1");
    if (permanent) {
      summary += "PERMLOCK ";
      SetParameter("InitCheckSecurity", m_parameters, "0");
    } else {
      summary += "KEYED ";
      SetParameter("InitCheckSecurity", m_parameters, "1");
    }
  } else {
    SetParameter("InitCheckSecurity", m_parameters, "0");
    SetParameter("InitProgSecurity", m_parameters, "0");
    SetParameter("InitProgEncKey", m_parameters, "0");
  }

  if (m_security.m_passKey) {
    std::string ukey;
    for (std::size_t i = 0; i < kGadroKeyBytes; ++i) {
      ukey += gadroHexDigit(m_security.m_passKey[i] >> 4);
      ukey += gadroHexDigit(m_security.m_passKey[i]);
    }
    const bool stored = SetParameter("UKEY", m_parameters, ukey);
    gadroWipe(&ukey[0], ukey.size());
    if (!stored) return false;
    if (!permanent) SetParameter("InitCheckSecurity", m_parameters, "1");
  }

  if (!m_security.m_aesKeys.empty()) {
    summary += "ENCRYPT ";
    SetParameter("InitProgEncKey", m_parameters, "0");
    if (m_security.m_encryptFrom) summary += "FROM ";
    if (m_security.m_encryptCore) summary += "CORE ";
    for (int i = 0; i < parameterData.GetNumberOfNvmInst(); ++i) {
      if (IsNvmEncrypted(parameterData, i)) summary += "NVM_" + std::to_string(parameterData.GetNvmModule(i)) + " ";
    }
    const bool numbered = m_security.m_aesKeys.size() > 1;
    const bool singleKey = IsSingleKeyDevice();
    int n = 1;
    for (const gadroBitBuffer& key : m_security.m_aesKeys) {
      gadroBitBuffer check;
      if (!getKData(check, key)) return false;
      char dmkName[32];
      char kdataName[32];
      if (numbered) {
        std::snprintf(dmkName, sizeof dmkName, "DMK_%d", n);
        std::snprintf(kdataName, sizeof kdataName, "KDATA_%d", n);
      } else {
        std::snprintf(dmkName, sizeof dmkName, "DMK");
        std::snprintf(kdataName, sizeof kdataName, "KDATA");
      }
      if (!singleKey) {
        HexString dmk(key.GetBytes(), static_cast<int>(key.GetBitCount()), "");
        if (!SetParameter(dmkName, m_parameters, dmk.GetStr())) return false;
      }
      const HexString kdata(check.GetBytes(), static_cast<int>(check.GetBitCount()), "");
      if (!SetParameter(kdataName, m_parameters, kdata.GetStr())) return false;
      ++n;
    }
  }

  const int lockBits = gadroDefEquals("FAM_MKT", "KORVAS") ? 24 : 12;
  std::string ulock = "#";
  for (int bit = lockBits - 1; bit >= 0; --bit) ulock += ((m_security.m_lockId >> bit) & 1U) ? '1' : '0';
  if (!SetParameter("ULOCK", m_parameters, ulock)) return false;

  SetParameter("Security", m_parameters, summary.empty() ? "Disable" : summary);
  return true;
}
