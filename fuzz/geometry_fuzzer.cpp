// The geometry file, read through the boundary-scan pattern builder, plain and for a KORVAS die.
#include <list>

#include "FuzzSupport.h"
#include "GadroGenerator.h"
#include "GeneratorProbe.h"

namespace {

bool Bsr(GadroGenerator& generator) {
  generator.SetMapParameter(new ParameterMap);
  return GadroGeneratorProbe(generator).getBsr(3, 2, std::list<int>{5, 9, 12});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* family : {"ORVANE", "KORVAS"}) {
    gadrofuzz::ResetHost();
    const std::string path = gadrofuzz::WriteInput("die.geo", data, size);
    DefSetVariable("GEOMETRY_FILE", path);
    DefSetVariable("FAM_MKT", family);
    GadroGenerator generator;
    if (!Bsr(generator)) gadrofuzz::ExpectNamesFileAndLine(gadrofuzz::Messages(), path);
  }
  return 0;
}
