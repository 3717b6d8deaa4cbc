// Package numbers, the ARM-part test and the device-list test of template nodes.
#include <vector>

#include "GadroGenerator.h"
#include "config/gadroConfig.h"
#include "host/ZelvoText.h"

namespace {

const char* const kPackageNames[] = {"UndefPkg", "QN132", "VQ100", "TQ144", "PQ208", "FG144",
                                     "FG256",    "FG484", "FG676", "FG896", "QN108", "QN180",
                                     "TQ100",    "CQ208", "FG1152", "BG456"};

}  // namespace

int GadroDeviceInfo::GetK5ExtPackageEnum(const std::string& packageName) {
  const int count = static_cast<int>(sizeof kPackageNames / sizeof kPackageNames[0]);
  for (int number = 0; number < count; ++number)
    if (ZelvoCmp(packageName.c_str(), kPackageNames[number]) == 0) return number;
  return 0;
}

int GadroGenerator::ConvertPackageType(const char* packageName) const {
  return packageName == nullptr ? 0 : GadroDeviceInfo::GetK5ExtPackageEnum(packageName);
}

bool GadroGenerator::IsArmPart() {
  return DefIsOptSupported("HIGH_SECURITY_FLOW") == 0 && DefIsOptSupported("CORE_INSTANTIATION") != 0;
}

bool GadroGenerator::gadroSkipDevice(const std::string& dieName, const std::string& deviceList) const {
  // The working copy and word table are sized to the list, so a long list is never cut inside a
  // word (a cut word could match a shorter die name).
  std::vector<char> text(deviceList.begin(), deviceList.end());
  text.push_back('\0');
  const int maxWords = static_cast<int>(deviceList.size() / 2 + 1);
  std::vector<char*> words(static_cast<std::size_t>(maxWords), nullptr);
  int count = 0;
  ArgsParse(text.data(), maxWords, &count, words.data());
  for (int i = 0; i < count; ++i)
    if (words[static_cast<std::size_t>(i)] != nullptr && ZelvoCmp(words[static_cast<std::size_t>(i)], dieName.c_str()) == 0)
      return false;
  return true;
}
