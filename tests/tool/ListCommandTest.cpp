// gadro list: the families, dies and packages of the sample bundle, in text and JSON. The installed
// command's own bundle is listed by the install test (tests/install).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InspectSupport.h"

namespace {

const std::string kBundle = GADRO_SOURCE_DIR "/examples/devicedata";

const json::Value* FindDie(const json::Value& document, const std::string& family, const std::string& name) {
  for (const json::Value& f : document["families"].items) {
    if (f["name"].text != family) continue;
    for (const json::Value& die : f["dies"].items) {
      if (die["name"].text == name) return &die;
    }
  }
  return nullptr;
}

TEST(ListCommand, EveryDieOfTheBundleWithItsGeometryAndPackages) {
  const inspect::JsonRun run = inspect::RunGadroJson("list --json --bundle " + Quote(kBundle));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::size_t dies = 0;
  for (const json::Value& family : run.document["families"].items) dies += family["dies"].items.size();
  std::size_t settings = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kBundle + "/dies")) settings += entry.path().extension() == ".settings";
  EXPECT_EQ(dies, settings);

  // Values of examples/devicedata/ddf/KQ4T2F6.ddf and KV6T4F7.ddf.
  const json::Value* small = FindDie(run.document, "ORVANE", "KQ4T2F6");
  ASSERT_NE(small, nullptr) << run.out;
  EXPECT_EQ((*small)["rows"].AsInteger(), 48);
  EXPECT_EQ((*small)["row_bits"].AsInteger(), 832);
  EXPECT_EQ((*small)["encrypted_row_bits"].AsInteger(), 1024);
  EXPECT_EQ((*small)["from_pages"].AsInteger(), 8);
  EXPECT_EQ((*small)["from_page_bits"].AsInteger(), 128);
  EXPECT_EQ((*small)["nvm_modules"].AsInteger(), 2);
  ASSERT_FALSE((*small)["packages"].items.empty());
  EXPECT_EQ((*small)["packages"].items[0].text, "VQ100");
  const json::Value* korvas = FindDie(run.document, "KORVAS", "KV6T4F7");
  ASSERT_NE(korvas, nullptr) << run.out;
  EXPECT_EQ((*korvas)["user_lock_bits"].AsInteger(), 24);
  EXPECT_EQ((*korvas)["idcode"].text, "0F2061CF");
}

TEST(ListCommand, TextGroupsTheDiesByFamily) {
  const CommandResult result = RunGadro("list --bundle " + Quote(kBundle));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::size_t korvas = result.out.find("Family KORVAS");
  const std::size_t orvane = result.out.find("Family ORVANE");
  ASSERT_NE(korvas, std::string::npos) << result.out;
  ASSERT_NE(orvane, std::string::npos) << result.out;
  const std::size_t kv6 = result.out.find("KV6T4F7");
  EXPECT_TRUE(kv6 > korvas && kv6 < orvane) << result.out;
  EXPECT_NE(result.out.find("KQ4T2F6     0F1041CF     48       832           1024  8 x 128 bits     2  VQ100 TQ144"),
            std::string::npos)
      << result.out;
}

TEST(ListCommand, AFolderThatIsNoBundleExitsWithTwo) {
  const CommandResult result = RunGadro("list --bundle " + Quote(GADRO_SOURCE_DIR "/docs"));
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find(GADRO_SOURCE_DIR "/docs: not a device data bundle (no dies/ folder)"), std::string::npos)
      << result.out;
}

}  // namespace
