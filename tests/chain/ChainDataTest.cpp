// Per-device NVM modules and FROM regions handed in by the chain builder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ChainTestSupport.h"

namespace {
using P = GadroGeneratorProbe;

bool AddModule(GadroGenerator& g, int device, int partitions, const char* data, const char* encData) {
  cbeNvmModuleData module = PlainModule(1, partitions, data, data ? 1024 : 0, "nvm_a");
  module.m_parSizeStream = "00000020";
  module.m_parSizeStreamSize = 32;
  module.m_encDataStream = encData;
  module.m_encDataStreamSize = encData ? 4096 : 0;
  return g.AddCbeNvmModuleData(device, module);
}

// The modules handed in for a device; null before any.
const std::vector<cbeNvmModuleData>* Modules(GadroGenerator& g, int device) {
  return P(g).chain().DeviceNvmModules(device);
}

std::string Text(ParameterMap* store, const std::string& name) {
  const auto found = store->find(name);
  return found == store->end() ? "<absent>" : found->second.m_text;
}
}  // namespace

TEST(ChainNvm, StoresOnlyTheStreamsGivenWithTheirSizes) {
  GadroGenerator g;
  g.SetCbeUse(true);
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(3));
  ASSERT_TRUE(g.AddCbeNvmModuleData(2, PlainModule(5, 4, "ABCD", 1024, "ram_7")));
  const std::vector<cbeNvmModuleData>* modules = Modules(g, 2);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(Modules(g, 1), nullptr);
  EXPECT_TRUE(isAnyPlainNvm(modules));
  EXPECT_FALSE(isAnyEncNvm(modules));

  ASSERT_TRUE(P(g).insertCbeNvmParameters(0, modules));
  ParameterMap* store = P(g).parameters();
  EXPECT_EQ(Text(store, "NvmData"), "ABCD");
  EXPECT_EQ(Text(store, "NvmDataStreamSize"), "1024");
  EXPECT_EQ(Text(store, "NumOfNvmPartition"), "4");
  EXPECT_EQ(Text(store, "nvm_instance"), "5");
  EXPECT_EQ(Text(store, "nvm_instance_name"), "ram_7");
  for (const char* absent : {"NvmAddr", "NvmParSize", "NvmProtect", "NvmEncCtrl", "NvmEncProtect", "NvmEncData",
                             "NvmAddrStreamSize", "NvmEncDataStreamSize"})
    EXPECT_EQ(Text(store, absent), "<absent>") << absent;
}

TEST(ChainNvm, ModuleWithoutPartitionsCannotBeWritten) {
  GadroGenerator g;
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(1));
  ASSERT_TRUE(AddModule(g, 1, 0, nullptr, "EE"));
  const std::vector<cbeNvmModuleData>* modules = Modules(g, 1);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ((*modules)[0].m_numPartitions, -1);
  EXPECT_FALSE(P(g).insertCbeNvmParameters(0, modules));
  EXPECT_TRUE(isAnyEncNvm(modules));
  EXPECT_FALSE(isAnyPlainNvm(modules));
  EXPECT_FALSE(P(g).insertCbeNvmParameters(-1, modules));
  EXPECT_THROW(P(g).insertCbeNvmParameters(1, modules), std::out_of_range);
}

TEST(ChainNvm, DeviceNumbersOutsideTheChainAreRefused) {
  GadroGenerator g;
  EXPECT_FALSE(AddModule(g, 0, 1, "00", nullptr)) << "no device slots before the count is known";
  EXPECT_FALSE(g.InitCbeNvmModuleDatas(-1));
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(2));
  EXPECT_TRUE(AddModule(g, 0, 1, "00", nullptr));
  EXPECT_TRUE(AddModule(g, 2, 1, "00", nullptr));
  EXPECT_FALSE(AddModule(g, 3, 1, "00", nullptr));
  EXPECT_FALSE(AddModule(g, -1, 1, "00", nullptr));
}

TEST(ChainFrom, RegionNameIsTrimmedAndSuffixedWithTheDevice) {
  GadroGenerator g;
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(2));
  ASSERT_TRUE(g.SetCbeFromRegionInfo("  Key  ", 2, 0, 3, 0, 3));
  std::vector<RegionInfo>* regions = P(g).chain().Regions(2, false);
  ASSERT_NE(regions, nullptr);
  ASSERT_EQ(regions->size(), 1u);
  EXPECT_EQ((*regions)[0].GetName(), "Key_DEV2");
  EXPECT_EQ((*regions)[0].m_mapName, "Buff128_DEV2");
  EXPECT_EQ((*regions)[0].GetFromPageTranslation(0), "Key_DEV2[7..0] = Buff128_DEV2[31..24]; \n");
  EXPECT_EQ(P(g).chain().Regions(1, false), nullptr);
}

TEST(ChainFrom, RefusesNamesDevicesAndPositionsItCannotHold) {
  GadroGenerator g;
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(2));
  EXPECT_TRUE(g.SetCbeFromRegionInfo(std::string(255, 'n').c_str(), 1, 1, 15, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo(std::string(256, 'n').c_str(), 1, 1, 15, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo(nullptr, 1, 0, 0, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 3, 0, 0, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", -1, 0, 0, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 1, 8, 0, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 1, 0, 16, 0, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 1, 0, 0, -1, 0));
  // A region runs downwards from its start: an end above the start has no length.
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 1, 0, 0, 1, 0));
  EXPECT_FALSE(g.SetCbeFromRegionInfo("R", 1, 0, 3, 0, 5));
  ASSERT_NE(P(g).chain().Regions(1, false), nullptr);
  EXPECT_EQ(P(g).chain().Regions(1, false)->size(), 1u);
}

TEST(ChainFrom, TranslationNeedsTheDeviceStoreAndItsRegions) {
  GadroGenerator g;
  g.SetCbeUse(true);
  ASSERT_TRUE(g.InitCbeNvmModuleDatas(4));
  auto* store = new ParameterMap;
  ASSERT_TRUE(g.SetMapParameter(store));
  ASSERT_TRUE(g.InsertParameter(store, "DeviceTargetID", "4"));

  EXPECT_FALSE(g.DoCbeFromRegionTranslation(4)) << "device without regions";
  ASSERT_TRUE(g.SetCbeFromRegionInfo("A", 3, 0, 3, 0, 3));
  EXPECT_FALSE(g.DoCbeFromRegionTranslation(3)) << "regions without a store";

  ASSERT_TRUE(g.SetCbeFromRegionInfo("A", 4, 1, 15, 0, 0));
  ASSERT_TRUE(g.DoCbeFromRegionTranslation(4));
  EXPECT_EQ(Text(store, "FromPage1Translation").rfind("A_DEV4[255..248] = Buff128_DEV4[127..120]; \n", 0), 0u);
  EXPECT_EQ(Text(store, "FromPage0Translation").rfind("A_DEV4[127..120] = Buff128_DEV4[127..120]; \n", 0), 0u);
  EXPECT_EQ(Text(store, "FromPage5Translation"), "");
}

TEST(ChainFrom, RegionTagsGiveNameAndLengthOnly) {
  GadroGenerator g;
  RegionInfo region;
  region.SetName("Serial_DEV1");
  region.AddRegionSpec(1, 15, 0, 0);
  const struct {
    const char* tag;
    bool known;
    const char* out;
  } cases[] = {
      {"cbe_region_name", true, "Serial_DEV1"},
      {"region_length", true, "256"},
      {"region_start_page", false, "before"},
      {"postfix", false, "before"},
  };
  for (const auto& c : cases) {
    std::string out = "before";
    EXPECT_EQ(P(g).cbeInsertFromRegionInfo(region, c.tag, out), c.known) << c.tag;
    EXPECT_EQ(out, c.out) << c.tag;
  }
}
