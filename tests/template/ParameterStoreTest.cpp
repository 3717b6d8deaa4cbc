#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StrictParameterKeys.h"
#include "chain/ChainState.h"
#include "data/gadroBitBuffer.h"
#include "template/StoreLookup.h"
#include "template/rpParameter.h"

namespace {

class ParameterStore : public ::testing::Test {
 protected:
  ParameterMap owned;
  ParameterMap* store = &owned;
};

TEST_F(ParameterStore, TextAndBitValuesOverwriteEachOther) {
  gadroBitBuffer bits;
  bits.AppendBits(0xA5, 8);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(gadroSetParameter("DataSize", store, "12"));
  EXPECT_TRUE(gadroSetParameter("DataSize", store, "13"));
  EXPECT_EQ(gadroParameterText(store, "DataSize", "dflt"), "13");

  EXPECT_TRUE(gadroSetBufferParameter(true, store, "Data", &bits));
  const rpParameter& data = store->at("Data");
  EXPECT_EQ(data.m_buffer, &bits);
  EXPECT_EQ(data.m_isBuffer, 1);
  EXPECT_TRUE(data.m_compressed);
  EXPECT_EQ(gadroParameterText(store, "Data", "dflt"), "") << "an unwritten bit value reads empty";

  // A text over a bit value drops the pointer and leaves the buffer alone.
  EXPECT_TRUE(gadroSetParameter("Data", store, "text"));
  const rpParameter& text = store->at("Data");
  EXPECT_EQ(text.m_text, "text");
  EXPECT_EQ(text.m_buffer, nullptr);
  EXPECT_EQ(text.m_isBuffer, 0);
  EXPECT_FALSE(text.m_compressed);
  EXPECT_EQ(bits.size(), 1u);
  EXPECT_EQ(bits[0], 0xA5);

  // A bit value over a text clears the old text.
  EXPECT_TRUE(gadroSetBufferParameter(false, store, "DataSize", &bits));
  EXPECT_EQ(store->at("DataSize").m_text, "");
  EXPECT_FALSE(store->at("DataSize").m_compressed);
  EXPECT_EQ(store->size(), 2u);
}

TEST_F(ParameterStore, AnAbsentStoreTakesNothingAndReadsAsEmpty) {
  gadroBitBuffer bits;
  EXPECT_FALSE(gadroSetParameter("DataSize", nullptr, "12"));
  EXPECT_FALSE(gadroSetBufferParameter(true, nullptr, "Data", &bits));
  EXPECT_FALSE(gadroStoreInputParameter(nullptr, "AnyName", "1"));
  EXPECT_EQ(gadroParameterText(nullptr, "DataSize", "dflt"), "dflt");
  EXPECT_FALSE(gadroParameterIsOne(nullptr, "bCbeWriteCore"));
  EXPECT_EQ(gadroParameterHexValue(nullptr, "IDCODE"), 0u);
}

TEST_F(ParameterStore, LookupsGiveDefaultsForAbsentNames) {
  EXPECT_EQ(gadroParameterText(store, "FromSize", "dflt"), "dflt");
  EXPECT_FALSE(gadroParameterIsOne(store, "FromSize"));
  EXPECT_EQ(gadroParameterHexValue(store, "FromSize"), 0u);
  gadroSetParameter("usercode", store, "v");
  const UnknownParameterKeys unknown;
  EXPECT_EQ(gadroParameterText(store, "Usercode", "case"), "case") << "names are case-sensitive";
  EXPECT_EQ(unknown.names(), std::vector<std::string>{"Usercode"});
}

TEST_F(ParameterStore, FindParameterIsOneWantsExactlyOne) {
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"01", false}, {" 1", false}, {"1 ", false},
                                                {"true", false}, {"", false}, {"0", false}};
  for (const auto& c : cases) {
    gadroSetParameter("bCbeWriteCore", store, c.first);
    EXPECT_EQ(gadroParameterIsOne(store, "bCbeWriteCore"), c.second) << "'" << c.first << "'";
  }
}

TEST_F(ParameterStore, GetHexValueReadsHexWithAnOptionalDollar) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"1F", 31},      {"$1F", 31},    {"1f", 31},        {"", 0},           {"$", 0},
      {"G1", 0},       {"$$1", 0},     {"FFFFFFFF", 0xFFFFFFFFu}, {"12zz", 0x12}, {"0", 0},
      {" 1F", 0},      {"-1", 0},
  };
  for (const auto& c : cases) {
    gadroSetParameter("IDCODE", store, c.first);
    EXPECT_EQ(gadroParameterHexValue(store, "IDCODE"), c.second) << "'" << c.first << "'";
  }
}

// The chain record's stores, as a generator holds them: its own store first and current.
TEST(GeneratorStores, StoresAreListedOnceAndFoundByTargetId) {
  gadroChainState chain;
  chain.m_cbeParameterMaps.emplace_back(new ParameterMap);
  ParameterMap* current = chain.ChainStore();
  ParameterMap* store = current;
  EXPECT_EQ(chain.m_cbeParameterMaps.size(), 1u);
  EXPECT_FALSE(SetMapParameter(chain, current, nullptr));
  EXPECT_EQ(current, store);

  auto* first = new ParameterMap;
  auto* second = new ParameterMap;
  EXPECT_TRUE(SetMapParameter(chain, current, first));
  EXPECT_TRUE(SetMapParameter(chain, current, second));
  EXPECT_EQ(current, second);
  EXPECT_TRUE(SetMapParameter(chain, current, first));
  EXPECT_EQ(current, first);
  EXPECT_EQ(chain.m_cbeParameterMaps.size(), 3u) << "a listed store is not listed twice";

  gadroSetParameter("DeviceTargetID", first, "3x");
  gadroSetParameter("DeviceTargetID", second, "03");
  EXPECT_EQ(chain.DeviceStore(3), first) << "the first matching store in list order";
  gadroSetParameter("DeviceTargetID", store, "3");
  EXPECT_EQ(chain.DeviceStore(3), store) << "the generator's own store comes first";
  EXPECT_EQ(chain.DeviceStore(4), nullptr);
  EXPECT_EQ(chain.DeviceStore(0), nullptr) << "stores without the entry never match";
}

}  // namespace
