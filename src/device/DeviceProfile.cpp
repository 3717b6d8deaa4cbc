#include "device/DeviceProfile.h"

#include <vector>

#include "config/gadroConfig.h"
#include "host/ZelvoText.h"

namespace {

// The families and dies that the library treats apart from the rest.
constexpr const char* kAnalogBsrFamily = "KORVAS";
constexpr const char* kEarlySiliconDie = "KQ3T3F8";
constexpr const char* kNoEncryptedFromVerifyDie = "KP2T2F5";
// The dies that have no SVF files, by the host's die name.
constexpr const char* kDiesWithoutSvf[] = {"KQ11T11F9", "M1KQ11T11F9", "M7KQ11T11F9"};

constexpr int kUlockBits = 12;
constexpr int kWideUlockBits = 24;

const char* const kPackageNames[] = {"UndefPkg", "QN132", "VQ100", "TQ144", "PQ208", "FG144",
                                     "FG256",    "FG484", "FG676", "FG896", "QN108", "QN180",
                                     "TQ100",    "CQ208", "FG1152", "BG456"};

gadroCoreVariant CoreVariantOf(bool armPart, const char* dieInt) {
  if (!armPart) return gadroCoreVariant::eNotInstantiated;
  const char* die = dieInt != nullptr ? dieInt : "";
  if (ZelvoNCmp(die, "M7", 2) == 0) return gadroCoreVariant::eM7;
  if (ZelvoNCmp(die, "M1", 2) == 0) return gadroCoreVariant::eM1;
  return gadroCoreVariant::eUnnamed;
}

}  // namespace

gadroDeviceProfile gadroReadDeviceProfile() {
  gadroDeviceProfile profile;
  profile.m_armPart = DefIsOptSupported("HIGH_SECURITY_FLOW") == 0 && DefIsOptSupported("CORE_INSTANTIATION") != 0;
  profile.m_singleKey = profile.m_armPart && DefIsOptSupported("SINGLE_KEY_ARM_DEVICE") != 0;
  const char* dieInt = gadroDefGet("DIE_INT");
  profile.m_hasDieInt = dieInt != nullptr;
  if (dieInt != nullptr) profile.m_dieInt = dieInt;
  if (const char* dieExt = gadroDefGet("DIE_EXT")) {
    profile.m_hasDieExt = true;
    profile.m_dieExt = dieExt;
  }
  profile.m_coreVariant = CoreVariantOf(profile.m_armPart, dieInt);
  profile.m_earlySiliconDie = gadroDefEquals("DIE", kEarlySiliconDie);
  profile.m_earlySiliconFlow = profile.m_earlySiliconDie && DefIsOptSupported("VERIFICATION") == 0;
  profile.m_analogBsr = gadroDefEquals("FAM_MKT", kAnalogBsrFamily);
  profile.m_ulockBits = profile.m_analogBsr ? kWideUlockBits : kUlockBits;
  profile.m_verifiesEncryptedFrom = !gadroDefEquals("DIE", kNoEncryptedFromVerifyDie);
  return profile;
}

bool gadroDieWritesSvf(const std::string& deviceName) {
  for (const char* die : kDiesWithoutSvf)
    if (deviceName == die) return false;
  return true;
}

bool gadroDeviceListNames(const std::string& deviceList, const std::string& dieName) {
  // The working copy and word table are sized to the list, so a long list is never cut inside a
  // word (a cut word could match a shorter die name).
  std::vector<char> text(deviceList.begin(), deviceList.end());
  text.push_back('\0');
  const int maxWords = static_cast<int>(deviceList.size() / 2 + 1);
  std::vector<char*> words(static_cast<std::size_t>(maxWords), nullptr);
  int count = 0;
  ArgsParse(text.data(), maxWords, &count, words.data());
  for (int i = 0; i < count; ++i) {
    const char* word = words[static_cast<std::size_t>(i)];
    if (word != nullptr && ZelvoCmp(word, dieName.c_str()) == 0) return true;
  }
  return false;
}

int GadroDeviceInfo::GetK5ExtPackageEnum(const std::string& packageName) {
  const int count = static_cast<int>(sizeof kPackageNames / sizeof kPackageNames[0]);
  for (int number = 0; number < count; ++number)
    if (ZelvoCmp(packageName.c_str(), kPackageNames[number]) == 0) return number;
  return 0;
}
