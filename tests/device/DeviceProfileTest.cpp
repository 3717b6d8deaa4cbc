#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/DeviceProfile.h"
#include "host/DefConfig.h"
#include "template/TemplateState.h"

namespace {

// What the profile answers; everything a case does not name keeps a plain device's answer.
struct Answers {
  bool armPart = false;
  bool singleKey = false;
  bool dualKeys = false;
  gadroCoreVariant core = gadroCoreVariant::eNotInstantiated;
  bool earlySiliconDie = false;
  bool earlySiliconFlow = false;
  bool analogBsr = false;
  int ulockBits = 12;
  bool verifiesEncryptedFrom = true;
  std::string standard = "JESD71";
};

struct ProfileCase {
  const char* what;
  std::vector<const char*> options;
  std::vector<std::pair<const char*, const char*>> variables;
  Answers expected;
};

const ProfileCase kCases[] = {
    {"a plain device", {}, {}, {}},
    {"core instantiation: an ARM part with two keys",
     {"CORE_INSTANTIATION"},
     {},
     {.armPart = true, .dualKeys = true, .core = gadroCoreVariant::eUnnamed}},
    {"the high-security flow is no ARM part", {"CORE_INSTANTIATION", "HIGH_SECURITY_FLOW"}, {}, {}},
    {"the high-security flow alone", {"HIGH_SECURITY_FLOW"}, {}, {}},
    {"single key on an ARM part",
     {"CORE_INSTANTIATION", "SINGLE_KEY_ARM_DEVICE"},
     {},
     {.armPart = true, .singleKey = true, .core = gadroCoreVariant::eUnnamed}},
    {"the single-key option without core instantiation", {"SINGLE_KEY_ARM_DEVICE"}, {}, {}},
    {"the single-key option in the high-security flow",
     {"CORE_INSTANTIATION", "SINGLE_KEY_ARM_DEVICE", "HIGH_SECURITY_FLOW"},
     {},
     {}},
    {"an M7 core",
     {"CORE_INSTANTIATION"},
     {{"DIE_INT", "M7KQ11T11F9"}},
     {.armPart = true, .dualKeys = true, .core = gadroCoreVariant::eM7}},
    {"an M1 core",
     {"CORE_INSTANTIATION"},
     {{"DIE_INT", "M1KQ11T11F9"}},
     {.armPart = true, .dualKeys = true, .core = gadroCoreVariant::eM1}},
    {"a core prefix needs core instantiation", {}, {{"DIE_INT", "M7KQ11T11F9"}}, {}},
    {"the early-silicon die",
     {},
     {{"DIE", "KQ3T3F8"}},
     {.earlySiliconDie = true, .earlySiliconFlow = true, .standard = "JESD71_ES"}},
    {"the early-silicon die with verification", {"VERIFICATION"}, {{"DIE", "KQ3T3F8"}}, {.earlySiliconDie = true}},
    {"a die whose name begins like the early-silicon die", {}, {{"DIE", "KQ3T3F80"}}, {}},
    {"the analog family", {}, {{"FAM_MKT", "KORVAS"}}, {.analogBsr = true, .ulockBits = 24}},
    {"family names compare case by case", {}, {{"FAM_MKT", "korvas"}}, {}},
    {"the die without encrypted FROM verification", {}, {{"DIE", "KP2T2F5"}}, {.verifiesEncryptedFrom = false}},
};

class DeviceProfile : public ::testing::TestWithParam<ProfileCase> {
 protected:
  void SetUp() override { DefResetAll(); }
  void TearDown() override { DefResetAll(); }
};

TEST_P(DeviceProfile, AnswersFollowTheConfiguration) {
  const ProfileCase& c = GetParam();
  SCOPED_TRACE(c.what);
  for (const char* option : c.options) DefSetOption(option, true);
  for (const auto& [name, value] : c.variables) DefSetVariable(name, value);
  const gadroDeviceProfile profile = gadroReadDeviceProfile();
  const Answers& e = c.expected;
  EXPECT_EQ(profile.m_armPart, e.armPart);
  EXPECT_EQ(profile.m_singleKey, e.singleKey);
  EXPECT_EQ(profile.DualKeys(), e.dualKeys);
  EXPECT_EQ(profile.m_coreVariant, e.core);
  EXPECT_EQ(profile.m_earlySiliconDie, e.earlySiliconDie);
  EXPECT_EQ(profile.m_earlySiliconFlow, e.earlySiliconFlow);
  EXPECT_EQ(profile.m_analogBsr, e.analogBsr);
  EXPECT_EQ(profile.m_ulockBits, e.ulockBits);
  EXPECT_EQ(profile.m_verifiesEncryptedFrom, e.verifiesEncryptedFrom);
  EXPECT_EQ(gadroTemplateStandard(profile), e.standard);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceProfile, ::testing::ValuesIn(kCases));

TEST(DeviceProfileRead, TheProfileIsASnapshotOfTheConfiguration) {
  DefResetAll();
  DefSetVariable("FAM_MKT", "KORVAS");
  DefSetVariable("DIE_INT", "D500");
  // A name longer than any fixed buffer is read whole.
  const std::string dieExt = "D500_" + std::string(300, 'X');
  DefSetVariable("DIE_EXT", dieExt.c_str());
  const gadroDeviceProfile profile = gadroReadDeviceProfile();
  DefResetAll();  // later changes do not reach a profile already read
  EXPECT_TRUE(profile.m_analogBsr);
  EXPECT_TRUE(profile.m_hasDieInt);
  EXPECT_EQ(profile.m_dieInt, "D500");
  EXPECT_EQ(profile.m_dieExt, dieExt);
  const gadroDeviceProfile unnamed = gadroReadDeviceProfile();
  EXPECT_FALSE(unnamed.m_hasDieInt);
  EXPECT_EQ(unnamed.m_dieInt, "");
  EXPECT_EQ(unnamed.m_dieExt, "");
}

TEST(DeviceProfileRead, SvfFilesByTheHostsDieName) {
  const std::pair<const char*, bool> cases[] = {
      {"KQ11T11F9", false}, {"M1KQ11T11F9", false}, {"M7KQ11T11F9", false}, {"XM7KQ11T11F9", true},
      {"KQ11T11F", true},   {"KQ3T3F8", true},      {"", true},
  };
  for (const auto& [die, svf] : cases) EXPECT_EQ(gadroDieWritesSvf(die), svf) << die;
}

}  // namespace
