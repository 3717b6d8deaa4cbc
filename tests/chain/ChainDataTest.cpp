// Per-device NVM modules and FROM regions handed in by the chain builder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ChainTestSupport.h"
#include "chain/ChainFrom.h"
#include "chain/ChainNvm.h"
#include "template/StoreLookup.h"

namespace {
bool AddModule(gadroChainState& chain, int device, int partitions, const char* data, const char* encData) {
  cbeNvmModuleData module = PlainModule(1, partitions, data, data ? 1024 : 0, "nvm_a");
  module.m_parSizeStream = "00000020";
  module.m_parSizeStreamSize = 32;
  module.m_encDataStream = encData;
  module.m_encDataStreamSize = encData ? 4096 : 0;
  return AddCbeNvmModuleData(chain, device, module);
}

std::string Text(ParameterMap* store, const std::string& name) {
  const auto found = store->find(name);
  return found == store->end() ? "<absent>" : found->second.m_text;
}
}  // namespace

TEST(ChainNvm, StoresOnlyTheStreamsGivenWithTheirSizes) {
  gadroChainState chain;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 3));
  ASSERT_TRUE(AddCbeNvmModuleData(chain, 2, PlainModule(5, 4, "ABCD", 1024, "ram_7")));
  const std::vector<cbeNvmModuleData>* modules = chain.DeviceNvmModules(2);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(chain.DeviceNvmModules(1), nullptr);
  EXPECT_TRUE(isAnyPlainNvm(modules));
  EXPECT_FALSE(isAnyEncNvm(modules));

  ParameterMap device;
  ParameterMap* store = &device;
  ASSERT_TRUE(insertCbeNvmParameters(store, 0, modules));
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
  gadroChainState chain;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 1));
  ASSERT_TRUE(AddModule(chain, 1, 0, nullptr, "EE"));
  const std::vector<cbeNvmModuleData>* modules = chain.DeviceNvmModules(1);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ((*modules)[0].m_numPartitions, -1);
  ParameterMap store;
  EXPECT_FALSE(insertCbeNvmParameters(&store, 0, modules));
  EXPECT_TRUE(isAnyEncNvm(modules));
  EXPECT_FALSE(isAnyPlainNvm(modules));
  EXPECT_FALSE(insertCbeNvmParameters(&store, -1, modules));
  EXPECT_THROW(insertCbeNvmParameters(&store, 1, modules), std::out_of_range);
  EXPECT_TRUE(store.empty()) << "a module that cannot be written stores nothing";
}

TEST(ChainNvm, DeviceNumbersOutsideTheChainAreRefused) {
  gadroChainState chain;
  EXPECT_FALSE(AddModule(chain, 0, 1, "00", nullptr)) << "no device slots before the count is known";
  EXPECT_FALSE(InitCbeNvmModuleDatas(chain, -1));
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 2));
  EXPECT_TRUE(AddModule(chain, 0, 1, "00", nullptr));
  EXPECT_TRUE(AddModule(chain, 2, 1, "00", nullptr));
  EXPECT_FALSE(AddModule(chain, 3, 1, "00", nullptr));
  EXPECT_FALSE(AddModule(chain, -1, 1, "00", nullptr));
}

TEST(ChainFrom, RegionNameIsTrimmedAndSuffixedWithTheDevice) {
  gadroChainState chain;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 2));
  ASSERT_TRUE(SetCbeFromRegionInfo(chain, "  Key  ", 2, 0, 3, 0, 3));
  std::vector<RegionInfo>* regions = getCbeVecRegionInfo(chain, 2, false);
  ASSERT_NE(regions, nullptr);
  ASSERT_EQ(regions->size(), 1u);
  EXPECT_EQ((*regions)[0].GetName(), "Key_DEV2");
  EXPECT_EQ((*regions)[0].m_mapName, "Buff128_DEV2");
  EXPECT_EQ((*regions)[0].GetFromPageTranslation(0), "Key_DEV2[7..0] = Buff128_DEV2[31..24]; \n");
  EXPECT_EQ(getCbeVecRegionInfo(chain, 1, false), nullptr);
}

TEST(ChainFrom, RefusesNamesDevicesAndPositionsItCannotHold) {
  gadroChainState chain;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 2));
  EXPECT_TRUE(SetCbeFromRegionInfo(chain, std::string(255, 'n').c_str(), 1, 1, 15, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, std::string(256, 'n').c_str(), 1, 1, 15, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, nullptr, 1, 0, 0, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 3, 0, 0, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", -1, 0, 0, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 1, 8, 0, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 1, 0, 16, 0, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 1, 0, 0, -1, 0));
  // A region runs downwards from its start: an end above the start has no length.
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 1, 0, 0, 1, 0));
  EXPECT_FALSE(SetCbeFromRegionInfo(chain, "R", 1, 0, 3, 0, 5));
  ASSERT_NE(getCbeVecRegionInfo(chain, 1, false), nullptr);
  EXPECT_EQ(getCbeVecRegionInfo(chain, 1, false)->size(), 1u);
}

TEST(ChainFrom, TranslationNeedsTheDeviceStoreAndItsRegions) {
  gadroChainState chain;
  ParameterMap* current = nullptr;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 4));
  auto* store = new ParameterMap;
  ASSERT_TRUE(SetMapParameter(chain, current, store));
  ASSERT_TRUE(gadroSetParameter("DeviceTargetID", store, "4"));

  EXPECT_FALSE(DoCbeFromRegionTranslation(chain, 4)) << "device without regions";
  ASSERT_TRUE(SetCbeFromRegionInfo(chain, "A", 3, 0, 3, 0, 3));
  EXPECT_FALSE(DoCbeFromRegionTranslation(chain, 3)) << "regions without a store";

  ASSERT_TRUE(SetCbeFromRegionInfo(chain, "A", 4, 1, 15, 0, 0));
  ASSERT_TRUE(DoCbeFromRegionTranslation(chain, 4));
  EXPECT_EQ(Text(store, "FromPage1Translation").rfind("A_DEV4[255..248] = Buff128_DEV4[127..120]; \n", 0), 0u);
  EXPECT_EQ(Text(store, "FromPage0Translation").rfind("A_DEV4[127..120] = Buff128_DEV4[127..120]; \n", 0), 0u);
  EXPECT_EQ(Text(store, "FromPage5Translation"), "");
}

TEST(ChainFrom, RegionTagsGiveNameAndLengthOnly) {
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
    EXPECT_EQ(gadroCbeInsertFromRegionInfo(region, c.tag, out), c.known) << c.tag;
    EXPECT_EQ(out, c.out) << c.tag;
  }
}
