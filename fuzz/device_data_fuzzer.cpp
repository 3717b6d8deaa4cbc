// The device data file: device information, templates, version mapping and the analog
// boundary-scan records, loaded as a generation loads them (with the example geometry).
#include <list>

#include "FuzzSupport.h"
#include "device/BoundaryScan.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterMap.h"
#include "gadroddf.h"
#include "template/TemplateState.h"
#include "template/rpParameter.h"

namespace {

void Load() {
  ParameterMap store;
  gadroTemplateState templates;
  gadroDdf loader;
  const gadroDeviceProfile profile = gadroReadDeviceProfile();
  if (!loader.loadDeviceData(templates.m_algoTemplates, &store, templates.m_versionMapping, profile)) return;
  gadroAnalogBsr analog;
  loader.getAnalogOffsets(analog.startOffset, analog.endPortRemain);
  loader.getAnalogBsrList(analog.positions);
  gadroBoundaryScan bsr;
  gadroBuildBoundaryScan(bsr, profile, analog, &store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const std::string path = gadrofuzz::WriteInput("device.ddf", data, size);
  DefSetVariable("DEVICE_DATA_FILE", path);
  DefSetVariable("ZELVO_SW_ROOTDIR", GADRO_SOURCE_DIR "/examples/devicedata");
  DefSetVariable("DIE", "KV6T4F7");
  DefSetVariable("FAM_MKT", "KORVAS");
  Load();
  return 0;
}
