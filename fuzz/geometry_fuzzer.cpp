// The geometry file, read through the boundary-scan pattern builder, plain and for a KORVAS die.
#include <list>

#include "FuzzSupport.h"
#include "device/BoundaryScan.h"
#include "template/rpParameter.h"

namespace {

bool Bsr() {
  gadroBoundaryScan bsr;
  ParameterMap store;
  gadroAnalogBsr analog;
  analog.startOffset = 3;
  analog.endPortRemain = 2;
  analog.positions = {5, 9, 12};
  return gadroBuildBoundaryScan(bsr, gadroReadDeviceProfile(), analog, &store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* family : {"ORVANE", "KORVAS"}) {
    gadrofuzz::ResetHost();
    const std::string path = gadrofuzz::WriteInput("die.geo", data, size);
    DefSetVariable("GEOMETRY_FILE", path);
    DefSetVariable("FAM_MKT", family);
    if (!Bsr()) gadrofuzz::ExpectNamesFileAndLine(gadrofuzz::Messages(), path);
  }
  return 0;
}
