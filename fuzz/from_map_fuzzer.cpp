// The FROM map XML: FROM images, regions and their translations, AES key sections; the images
// are encrypted afterwards, as for a secured device.
#include "FuzzSupport.h"
#include "GadroGenerator.h"
#include "GeneratorProbe.h"

namespace {

bool Read(GadroGenerator& generator, const std::string& file) {
  GadroGeneratorProbe probe(generator);
  generator.SetMapParameter(new ParameterMap);
  probe.security().m_encryptFrom = true;
  gadroBitBuffer designKey;
  for (int k = 0; k < 16; ++k) designKey.AppendBits(static_cast<uint32_t>(0x11 * k), 8);
  designKey.Flush();
  probe.security().m_aesKeys.push_back(designKey);
  return probe.readFromMap(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string path = gadrofuzz::WriteInput("from.xml", data, size);
  GadroGenerator generator;
  Read(generator, path);
  return 0;
}
