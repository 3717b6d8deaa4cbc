// The FROM map XML: FROM images, regions and their translations, AES key sections; the images
// are encrypted afterwards, as for a secured device.
#include "FuzzSupport.h"
#include "data/FromMap.h"
#include "template/rpParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string path = gadrofuzz::WriteInput("from.xml", data, size);
  gadroFromState from;
  gadroSecurityState security;
  ParameterMap store;
  security.m_encryptFrom = true;
  gadroBitBuffer designKey;
  for (int k = 0; k < 16; ++k) designKey.AppendBits(static_cast<uint32_t>(0x11 * k), 8);
  designKey.Flush();
  security.m_aesKeys.push_back(designKey);
  readFromMap(from, security, &store, path);
  return 0;
}
