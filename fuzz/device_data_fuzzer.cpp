// The device data file: device information, templates, version mapping and the analog
// boundary-scan records, loaded as a generation loads them (with the example geometry).
#include <list>

#include "FuzzSupport.h"
#include "GadroGenerator.h"
#include "GeneratorProbe.h"
#include "device/BoundaryScan.h"
#include "gadroddf.h"

namespace {

void Load(GadroGenerator& generator) {
  GadroGeneratorProbe probe(generator);
  ParameterMap* store = new ParameterMap;
  generator.SetMapParameter(store);
  gadroDdf loader;
  const gadroDeviceProfile profile = gadroReadDeviceProfile();
  if (!loader.loadDeviceData(probe.templates().m_algoTemplates, store, probe.templates().m_versionMapping, profile)) return;
  gadroAnalogBsr analog;
  loader.getAnalogOffsets(analog.startOffset, analog.endPortRemain);
  loader.getAnalogBsrList(analog.positions);
  gadroBoundaryScan bsr;
  gadroBuildBoundaryScan(bsr, profile, analog, store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string path = gadrofuzz::WriteInput("device.ddf", data, size);
  DefSetVariable("DEVICE_DATA_FILE", path);
  DefSetVariable("ZELVO_SW_ROOTDIR", GADRO_SOURCE_DIR "/examples/devicedata");
  DefSetVariable("DIE", "KV6T4F7");
  DefSetVariable("FAM_MKT", "KORVAS");
  GadroGenerator generator;
  Load(generator);
  return 0;
}
