// Encrypted FROM images: per present page a cipher block and a tag block, each page on a new chain.
#include "data/FromEncryption.h"

#include <cstring>

#include "data/AesKey.h"
#include "data/DataScope.h"
#include "data/FromGeometry.h"
#include "data/gadroEncrypt.h"

bool encryptFrom(gadroSecurityState& security, const gadroFromState& from, gadroBitBuffer& out,
                 const gadroBitBuffer& image, const gadroBitBuffer& key) {
  if (!loadAesKey(security, key)) return false;
  gadroScopeExit releaseKey([&security] { deleteAesKey(security); });

  gadroEncrypt engine;
  unsigned char plain[16];
  unsigned char cipher[16];
  gadroScopeExit wipeBlocks([&] {
    gadroWipe(plain, sizeof plain);
    gadroWipe(cipher, sizeof cipher);
  });

  std::size_t position = image.size();
  for (int page = 0; page < gadroFrom::kPages && position > 0; ++page) {
    if (!gadroFromPageSelected(from.m_fromAddressMask, page)) continue;
    engine.MakeKey(security.m_aesKey.get(), kGadroZeroChain, 16, 16);
    // The page's bytes, most significant first; a short image leaves the rest 0.
    for (int k = 0; k < 16; ++k) plain[k] = position > 0 ? image[--position] : 0;
    engine.EncryptChained(plain, cipher);
    gadroAppendBlock(out, cipher);

    unsigned char tag[16] = {};
    tag[15] = static_cast<unsigned char>(page);
    engine.EncryptChained(tag, cipher);
    gadroAppendBlock(out, cipher);
  }
  return true;
}
