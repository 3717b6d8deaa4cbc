// Encrypted FROM images: per present page a cipher block and a tag block, each page on a new chain.
#include <cstring>

#include "GadroGenerator.h"
#include "data/DataScope.h"
#include "data/FromGeometry.h"
#include "data/gadroEncrypt.h"

bool GadroGenerator::encryptFrom(gadroBitBuffer& out, const gadroBitBuffer& image, const gadroBitBuffer& key) {
  if (!loadAesKey(key)) return false;
  gadroScopeExit releaseKey([this] { deleteAesKey(); });

  gadroEncrypt engine;
  unsigned char plain[16];
  unsigned char cipher[16];
  gadroScopeExit wipeBlocks([&] {
    gadroWipe(plain, sizeof plain);
    gadroWipe(cipher, sizeof cipher);
  });

  std::size_t position = image.size();
  for (int page = 0; page < gadroFrom::kPages && position > 0; ++page) {
    if (!gadroFromPageSelected(m_from.m_fromAddressMask, page)) continue;
    engine.MakeKey(m_security.m_aesKey.get(), kGadroZeroChain, 16, 16);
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
