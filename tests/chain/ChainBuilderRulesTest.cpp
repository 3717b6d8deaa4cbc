// The values the facade derives for a chain builder from the library's own rules: region names,
// the FROM fill statements and mask, the bypass padding and the header date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GadroGenerator.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroFromGeometry.h"
#include "gadro/GadroStaplNames.h"

namespace {

std::string Text(ParameterMap* store, const std::string& name) {
  const auto found = store->find(name);
  return found == store->end() ? "<absent>" : found->second.m_text;
}

TEST(ChainBuilderRules, RegionNamesDropBlanksAtEitherEndAndCarryTheDeviceSuffix) {
  // (name given, device, name declared)
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"Serial", 7, "Serial_DEV7"}, {"  Key  ", 2, "Key_DEV2"}, {"\tA B\n", 1, "A B_DEV1"}, {"   ", 3, "_DEV3"}};
  for (const auto& [given, device, declared] : cases)
    EXPECT_EQ(GadroStaplNames::RegionName(given, device), declared) << given;
}

TEST(ChainBuilderRules, FromFillCopiesEachRegionWordIntoItsPageBufferHighBitsFirst) {
  GadroCbeInterface facade;
  ASSERT_TRUE(facade.InitCbeNvmModuleDatas(3));
  // Words 5 and 4 of page 0, and a region across the page boundary: word 0 of page 1 down to word 15 of page 0.
  ASSERT_TRUE(facade.SetFromRegionInfo(" R ", 3, 0, 5, 0, 4));
  ASSERT_TRUE(facade.SetFromRegionInfo("K", 3, 1, 0, 0, 15));
  // Stores not handed to ReadXMLfile stay the caller's.
  const std::unique_ptr<ParameterMap> ownStore(facade.NewMapParameter());
  ParameterMap* store = ownStore.get();
  ASSERT_TRUE(facade.InsertParameter(store, "DeviceTargetID", "3"));
  ASSERT_TRUE(facade.InsertFromRegionFill(store, 3));
  EXPECT_EQ(Text(store, "ChainFromMask"), "03");
  EXPECT_EQ(Text(store, "ChainFromPage0Fill"),
            "Buff128_DEV3[47..40] = R_DEV3[15..8];\n"
            "Buff128_DEV3[39..32] = R_DEV3[7..0];\n"
            "Buff128_DEV3[127..120] = K_DEV3[7..0];\n");
  EXPECT_EQ(Text(store, "ChainFromPage1Fill"), "Buff128_DEV3[7..0] = K_DEV3[15..8];\n");
  for (int page = 2; page < GadroFromGeometry::kPages; ++page)
    EXPECT_EQ(Text(store, "ChainFromPage" + std::to_string(page) + "Fill"), "") << page;

  // A device without regions occupies no page.
  const std::unique_ptr<ParameterMap> ownOther(facade.NewMapParameter());
  ParameterMap* other = ownOther.get();
  ASSERT_TRUE(facade.InsertFromRegionFill(other, 2));
  EXPECT_EQ(Text(other, "ChainFromMask"), "00");
  EXPECT_EQ(Text(other, "ChainFromPage0Fill"), "");
}

TEST(ChainBuilderRules, PaddingCountsTheDevicesOnEitherSide) {
  const struct {
    int position;
    const char *preIr, *postIr, *preDr, *postDr;
  } cases[] = {
      {0, "16", "0", "2", "0"},
      {1, "8", "8", "1", "1"},
      {2, "0", "16", "0", "2"},
  };
  GadroCbeInterface facade;
  for (const auto& c : cases) {
    ParameterMap* store = facade.GetMapParameter();
    ASSERT_TRUE(facade.InsertChainPosition(store, c.position, 3));
    EXPECT_EQ(Text(store, "ChainPreIr"), c.preIr) << c.position;
    EXPECT_EQ(Text(store, "ChainPostIr"), c.postIr) << c.position;
    EXPECT_EQ(Text(store, "ChainPreDr"), c.preDr) << c.position;
    EXPECT_EQ(Text(store, "ChainPostDr"), c.postDr) << c.position;
  }
  EXPECT_FALSE(facade.InsertChainPosition(facade.GetMapParameter(), 3, 3));
  EXPECT_FALSE(facade.InsertChainPosition(facade.GetMapParameter(), -1, 3));
}

TEST(ChainBuilderRules, TheDateFollowsSourceDateEpoch) {
  const char* saved = std::getenv("SOURCE_DATE_EPOCH");
  const std::string restore = saved ? saved : "";
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  EXPECT_EQ(GadroCbeInterface::DateText(), "2023/11/14");
  if (saved) {
    setenv("SOURCE_DATE_EPOCH", restore.c_str(), 1);
  } else {
    unsetenv("SOURCE_DATE_EPOCH");
  }
}

}  // namespace
