#include <gtest/gtest.h>

#include <string>

#include "GadroGenerator.h"
#include "device/DeviceProfile.h"
#include "host/DefConfig.h"

namespace {

TEST(Classification, PackageNumbers) {
  const std::pair<const char*, int> cases[] = {
      {"UndefPkg", 0}, {"QN132", 1}, {"VQ100", 2}, {"TQ144", 3},  {"PQ208", 4},   {"FG144", 5},
      {"FG256", 6},    {"FG484", 7}, {"FG676", 8}, {"FG896", 9},  {"QN108", 10},  {"QN180", 11},
      {"TQ100", 12},   {"CQ208", 13}, {"FG1152", 14}, {"BG456", 15}, {"fg484", 0}, {"FG48", 0},
      {"", 0},         {"XX999", 0},
  };
  GadroGenerator generator;
  for (const auto& c : cases) {
    EXPECT_EQ(GadroDeviceInfo::GetK5ExtPackageEnum(c.first), c.second) << c.first;
    EXPECT_EQ(generator.ConvertPackageType(c.first), c.second) << c.first;
  }
  EXPECT_EQ(generator.ConvertPackageType(nullptr), 0);
}

TEST(Classification, ArmPartNeedsCoreInstantiationWithoutHighSecurity) {
  struct Case {
    bool highSecurity, coreInstantiation, arm;
  };
  const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, false}, {true, true, false}};
  GadroGenerator generator;
  for (const Case& c : cases) {
    DefResetAll();
    DefSetOption("HIGH_SECURITY_FLOW", c.highSecurity);
    DefSetOption("CORE_INSTANTIATION", c.coreInstantiation);
    EXPECT_EQ(generator.IsArmPart(), c.arm) << c.highSecurity << c.coreInstantiation;
  }
  DefResetAll();
}

TEST(Classification, SkipDeviceUnlessTheDieIsAWordOfTheList) {
  struct Case {
    const char* die;
    std::string list;
    bool skip;
  };
  const Case cases[] = {
      {"M2S010", "M2S005 M2S010", false},
      {"M2S010", "M2S010", false},
      {"M2S010", "  M2S005\tM2S010\n", false},
      {"M2S010", "M2S0100 M2S01", true},
      {"M2S010", "m2s010", true},
      {"M2S010", "", true},
      {"M2S010", "   ", true},
      {"", "A B", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!gadroDeviceListNames(c.list, c.die), c.skip) << c.die << " in '" << c.list << "'";
  }

  // A list far beyond 128 words and 2047 characters is read completely and never cut mid-word.
  std::string longList;
  for (int i = 0; i < 400; ++i) longList += "DIE" + std::to_string(i) + " ";
  EXPECT_TRUE(gadroDeviceListNames(longList, "DIE399"));
  EXPECT_FALSE(gadroDeviceListNames(longList, "DIE3999"));
  std::string cut(2040, 'x');
  cut += " ABCDEFGH";
  EXPECT_FALSE(gadroDeviceListNames(cut, "ABCDEF"));
}

}  // namespace
