// The working key and the key check block.
#include "data/AesKey.h"

#include "data/DataScope.h"
#include "data/gadroEncrypt.h"

bool loadAesKey(gadroSecurityState& security, const gadroBitBuffer& key) {
  deleteAesKey(security);
  security.m_aesKey = gadroNewKeyBlock();
  if (!security.m_aesKey) return false;
  gadroBufferToBlock(key, security.m_aesKey.get());
  return true;
}

void deleteAesKey(gadroSecurityState& security) { security.m_aesKey.reset(); }

bool getKData(gadroSecurityState& security, gadroBitBuffer& out, const gadroBitBuffer& key) {
  if (!loadAesKey(security, key)) return false;
  gadroScopeExit releaseKey([&security] { deleteAesKey(security); });
  gadroEncrypt engine;
  engine.MakeKey(security.m_aesKey.get(), kGadroZeroChain, 16, 16);
  unsigned char check[16];
  engine.EncryptChained(kGadroZeroChain, check);
  gadroAppendBlock(out, check);
  return true;
}
