#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorProbe.h"
#include "StrictParameterKeys.h"
#include "template/rpParameter.h"

namespace {

class ParameterStore : public ::testing::Test {
 protected:
  GadroGenerator generator;
  GadroGeneratorProbe probe{generator};
  ParameterMap* store = generator.GetMapParameter();
};

TEST_F(ParameterStore, TextAndBitValuesOverwriteEachOther) {
  gadroBitBuffer bits;
  bits.AppendBits(0xA5, 8);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(probe.setParameter("DataSize", store, "12"));
  EXPECT_TRUE(probe.setParameter("DataSize", store, "13"));
  EXPECT_EQ(generator.GetStrParameterVal("DataSize", "dflt"), "13");

  EXPECT_TRUE(probe.setBufferParameter(true, store, "Data", &bits));
  const rpParameter& data = store->at("Data");
  EXPECT_EQ(data.m_buffer, &bits);
  EXPECT_EQ(data.m_isBuffer, 1);
  EXPECT_TRUE(data.m_compressed);
  EXPECT_EQ(generator.GetStrParameterVal("Data", "dflt"), "") << "an unwritten bit value reads empty";

  // A text over a bit value drops the pointer and leaves the buffer alone.
  EXPECT_TRUE(generator.InsertParameter(store, "Data", "text"));
  const rpParameter& text = store->at("Data");
  EXPECT_EQ(text.m_text, "text");
  EXPECT_EQ(text.m_buffer, nullptr);
  EXPECT_EQ(text.m_isBuffer, 0);
  EXPECT_FALSE(text.m_compressed);
  EXPECT_EQ(bits.size(), 1u);
  EXPECT_EQ(bits[0], 0xA5);

  // A bit value over a text clears the old text.
  EXPECT_TRUE(probe.setBufferParameter(false, store, "DataSize", &bits));
  EXPECT_EQ(store->at("DataSize").m_text, "");
  EXPECT_FALSE(store->at("DataSize").m_compressed);
  EXPECT_EQ(store->size(), 2u);
}

TEST_F(ParameterStore, LookupsGiveDefaultsForAbsentNames) {
  EXPECT_EQ(generator.GetStrParameterVal("FromSize", "dflt"), "dflt");
  EXPECT_FALSE(generator.FindParameterIsOne(store, "FromSize"));
  EXPECT_EQ(generator.GetHexValue("FromSize", store), 0u);
  probe.setParameter("usercode", store, "v");
  const UnknownParameterKeys unknown;
  EXPECT_EQ(generator.GetStrParameterVal("Usercode", "case"), "case") << "names are case-sensitive";
  EXPECT_EQ(unknown.names(), std::vector<std::string>{"Usercode"});
}

TEST_F(ParameterStore, FindParameterIsOneWantsExactlyOne) {
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"01", false}, {" 1", false}, {"1 ", false},
                                                {"true", false}, {"", false}, {"0", false}};
  for (const auto& c : cases) {
    probe.setParameter("bCbeWriteCore", store, c.first);
    EXPECT_EQ(generator.FindParameterIsOne(store, "bCbeWriteCore"), c.second) << "'" << c.first << "'";
  }
}

TEST_F(ParameterStore, GetHexValueReadsHexWithAnOptionalDollar) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"1F", 31},      {"$1F", 31},    {"1f", 31},        {"", 0},           {"$", 0},
      {"G1", 0},       {"$$1", 0},     {"FFFFFFFF", 0xFFFFFFFFu}, {"12zz", 0x12}, {"0", 0},
      {" 1F", 0},      {"-1", 0},
  };
  for (const auto& c : cases) {
    probe.setParameter("IDCODE", store, c.first);
    EXPECT_EQ(generator.GetHexValue("IDCODE", store), c.second) << "'" << c.first << "'";
  }
}

TEST_F(ParameterStore, StoresAreListedOnceAndFoundByTargetId) {
  EXPECT_EQ(probe.cbeParameterMaps().size(), 1u);
  EXPECT_FALSE(generator.SetMapParameter(nullptr));
  EXPECT_EQ(generator.GetMapParameter(), store);

  auto* first = new ParameterMap;
  auto* second = new ParameterMap;
  EXPECT_TRUE(generator.SetMapParameter(first));
  EXPECT_TRUE(generator.SetMapParameter(second));
  EXPECT_EQ(generator.GetMapParameter(), second);
  EXPECT_TRUE(generator.SetMapParameter(first));
  EXPECT_EQ(generator.GetMapParameter(), first);
  EXPECT_EQ(probe.cbeParameterMaps().size(), 3u) << "a listed store is not listed twice";

  generator.InsertParameter(first, "DeviceTargetID", "3x");
  generator.InsertParameter(second, "DeviceTargetID", "03");
  EXPECT_EQ(generator.GetMapParameter(3), first) << "the first matching store in list order";
  generator.InsertParameter(store, "DeviceTargetID", "3");
  EXPECT_EQ(generator.GetMapParameter(3), store) << "the generator's own store comes first";
  EXPECT_EQ(generator.GetMapParameter(4), nullptr);
  EXPECT_EQ(generator.GetMapParameter(0), nullptr) << "stores without the entry never match";
}

}  // namespace
