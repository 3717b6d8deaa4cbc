#include "DieData.h"

#include <cstdlib>

#include "JobFile.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/Tilmor.h"
#include "host/YxelSection.h"

namespace gadrojob {

long DieData::Count(const std::string& name) const {
  const auto found = progInfo.find(name);
  if (found == progInfo.end()) return 0;
  char* end = nullptr;
  const long value = std::strtol(found->second.c_str(), &end, 10);
  return end != found->second.c_str() && *end == '\0' && value > 0 ? value : 0;
}

DieData ReadDieData(const DeviceSpec& device) {
  LoadDeviceConfiguration(device);
  DieData die;
  die.settingsFile = device.bundle + "/dies/" + device.die + ".settings";
  if (const char* family = DefGetFL("FAM", __FILE__, __LINE__)) die.family = family;
  // The library reports a missing or malformed device data file when it runs; said here too, the
  // user would read it twice.
  const SysPrintSink previous = SysSetPrintSink([](const std::string&) {});
  die.deviceDataFile = YxelDeviceDataFile();
  die.geometryFile = TilmorGeometryFile();

  const auto info = [](void* context, int count, char** fields) {
    if (count >= 2) static_cast<DieData*>(context)->progInfo.emplace(fields[0], fields[1]);
    return 0;
  };
  YxelReadSection("DEVICE_PROG_INFO", info, &die);
  // Template paths are taken from the bundle folder, as the library takes them.
  const auto templates = [](void* context, int count, char** fields) {
    auto* data = static_cast<std::pair<DieData*, const std::string*>*>(context);
    if (count >= 2) data->first->templates.emplace_back(fields[0], *data->second + "/" + fields[1]);
    return 0;
  };
  const char* root = DefGetFL("ZELVO_SW_ROOTDIR", __FILE__, __LINE__);
  const std::string bundle = root != nullptr ? root : "";
  std::pair<DieData*, const std::string*> context{&die, &bundle};
  YxelReadSection("PRG_TEMPLATE", templates, &context);
  // The packages the die comes in; the library does not read this section.
  const auto catalog = [](void* context, int count, char** fields) {
    if (count >= 1 && std::string(fields[0]) == "Package") {
      for (int i = 1; i < count; ++i) static_cast<DieData*>(context)->packages.emplace_back(fields[i]);
    }
    return 0;
  };
  YxelReadSection("DEVICE_CATALOG", catalog, &die);
  YxelKill();
  SysSetPrintSink(previous);
  return die;
}

}  // namespace gadrojob
