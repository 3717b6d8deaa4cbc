#include "Bundle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "DieData.h"
#include "JobFile.h"
#include "gadro/GadroParameterKeys.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/YxelSection.h"

namespace fs = std::filesystem;

namespace gadrotool {

namespace {

long Number(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && value > 0 ? value : 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The [DEVICE_CATALOG] records of the die's device data file; the library reads no such section.
void ReadCatalog(BundleDie& die) {
  const auto record = [](void* context, int count, char** fields) {
    auto* target = static_cast<BundleDie*>(context);
    const std::string name = count >= 1 ? fields[0] : "";
    if (count == 2 && name == "FromPages") {
      target->fromPages = Number(fields[1]);
    } else if (count == 2 && name == "FromPageBits") {
      target->fromPageBits = Number(fields[1]);
    } else if (count == 2 && name == "NvmModules") {
      target->nvmModules = Number(fields[1]);
    }
    return 0;
  };
  YxelReadSection("DEVICE_CATALOG", record, &die);
  YxelKill();
}

}  // namespace

fs::path InstalledBundle() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return (program.parent_path() / GADRO_BUNDLE_FROM_BINDIR).lexically_normal();
}

fs::path ChosenBundle(const std::string& folder) {
  const fs::path bundle = folder.empty() ? InstalledBundle() : fs::absolute(folder).lexically_normal();
  std::error_code error;
  if (!fs::is_directory(bundle / "dies", error)) {
    throw BundleError(bundle.string() + (folder.empty() ? " (the installed bundle)" : "") +
                      ": not a device data bundle (no dies/ folder)");
  }
  return bundle;
}

std::vector<BundleDie> ReadBundle(const fs::path& bundle) {
  std::vector<fs::path> settings;
  std::error_code error;
  for (fs::directory_iterator it(bundle / "dies", error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".settings") settings.push_back(it->path());
  }
  if (error) throw BundleError((bundle / "dies").string() + ": " + error.message());

  // The host prints what it cannot read; the die is then listed with what could be read.
  const SysPrintSink previous = SysSetPrintSink([](const std::string&) {});
  std::vector<BundleDie> dies;
  try {
    for (const fs::path& file : settings) {
      gadrojob::DeviceSpec device;
      device.bundle = bundle.string();
      device.die = file.stem().string();
      const gadrojob::DieData data = gadrojob::ReadDieData(device);
      BundleDie die;
      die.name = device.die;
      die.family = data.family;
      die.settingsFile = data.settingsFile;
      die.deviceDataFile = data.deviceDataFile;
      const auto text = [&](const char* name) {
        const auto found = data.progInfo.find(name);
        return found == data.progInfo.end() ? std::string() : found->second;
      };
      die.idcode = text(gadroKey::kIdcode);
      die.note = text(gadroKey::kDeviceNote);
      die.rows = data.Count(gadroKey::kNumberOfMapRows);
      die.rowBits = data.Count(gadroKey::kRowBits);
      die.encRowBits = data.Count(gadroKey::kEncRowBits);
      die.ulockBits = data.Count(gadroKey::kULockBits);
      die.packages = data.packages;
      ReadCatalog(die);  // ReadDieData left the die's configuration loaded
      dies.push_back(std::move(die));
    }
  } catch (const gadrojob::JobError& problem) {
    SysSetPrintSink(previous);
    DefResetAll();
    throw BundleError(problem.what());
  }
  SysSetPrintSink(previous);
  DefResetAll();
  std::sort(dies.begin(), dies.end(), [](const BundleDie& a, const BundleDie& b) {
    return a.family != b.family ? a.family < b.family : a.name < b.name;
  });
  return dies;
}

std::vector<const BundleDie*> DiesWithIdcode(const std::vector<BundleDie>& dies, const std::string& idcode) {
  std::vector<const BundleDie*> found;
  for (const BundleDie& die : dies) {
    if (!die.idcode.empty() && Upper(die.idcode) == Upper(idcode)) found.push_back(&die);
  }
  return found;
}

}  // namespace gadrotool
