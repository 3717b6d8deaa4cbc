#include "TemplateTestSupport.h"
#include "gadroddf.h"
#include "host/YxelSection.h"

using namespace template_test;

namespace {

class Ddf : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    YxelKill();
    DefSetVariable("ZELVO_SW_ROOTDIR", "/opt/zelvo");
  }
  void TearDown() override {
    DefResetAll();
    YxelKill();
  }
  // Loads into the generator's store and a template map of the generator's own.
  bool Load(const std::string& fixture, GadroGenerator& generator) {
    DefSetVariable("DEVICE_DATA_FILE", FixturePath(fixture));
    return loader.loadDeviceData(templatesOf[&generator], &Store(generator), gadroVersionLists(16),
                                 gadroReadDeviceProfile());
  }

  gadroDdf loader;
  std::map<const GadroGenerator*, std::map<std::string, std::string>> templatesOf;
};

}  // namespace

TEST_F(Ddf, SectionsFillStoreTemplatesAndVersionLists) {
  GadroGenerator generator;
  SetText(generator, "IDCODE", "0F8071CF");
  PrintCapture printed;
  ASSERT_TRUE(Load("device.ddf", generator));
  EXPECT_EQ(printed.Text(), "");
  EXPECT_EQ(Text(generator, "IDCODE"), "1A2B3C4D");  // a record overwrites a parameter already set
  EXPECT_EQ(Text(generator, "DeviceNote"), "a field with blanks");
  const std::map<std::string, std::string> templates = {{"JESD71", "/opt/zelvo/templates/orvane.xml"},
                                                        {"JESD71_ES", "/opt/zelvo/templates/es.xml"}};
  EXPECT_EQ(templatesOf[&generator], templates);
  const gadroVersionLists& lists = loader.getVersionLists();
  ASSERT_EQ(lists.size(), 16u);
  EXPECT_EQ(lists[0], (std::list<std::pair<int, std::string>>{{3, "first"}}));
  EXPECT_EQ(lists[15], (std::list<std::pair<int, std::string>>{{7, "last"}}));
  // Not a KORVAS device: the boundary-scan section is not read.
  int start = -1, remain = -1;
  EXPECT_TRUE(loader.getAnalogOffsets(start, remain));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(remain, 0);
  std::list<int> positions{99};
  loader.getAnalogBsrList(positions);
  EXPECT_TRUE(positions.empty());
}

TEST_F(Ddf, BoundaryScanDataOfAKorvasDeviceStartAfreshOnEachLoad) {
  DefSetVariable("FAM_MKT", "KORVAS");
  GadroGenerator first;
  ASSERT_TRUE(Load("device.ddf", first));
  int start = 0, remain = 0;
  loader.getAnalogOffsets(start, remain);
  EXPECT_EQ(start, 12);
  EXPECT_EQ(remain, 3);
  std::list<int> positions;
  loader.getAnalogBsrList(positions);
  EXPECT_EQ(positions, (std::list<int>{100, 200}));

  // A new generator but the same loader: were its lists kept, the positions would be 100, 200, 300
  // and the start would stay 12.
  GadroGenerator second;
  ASSERT_TRUE(Load("korvas2.ddf", second));
  loader.getAnalogOffsets(start, remain);
  EXPECT_EQ(start, 0);
  loader.getAnalogBsrList(positions);
  EXPECT_EQ(positions, (std::list<int>{300}));
}

TEST_F(Ddf, FailuresPrintTheSectionMessage) {
  const struct {
    const char* fixture;
    bool korvas;
    const char* message;
  } cases[] = {
      {"bad_info.ddf", false, "gadroDdf ERROR in loadDeviceInfoSection\n"},
      {"no_template.ddf", false, "gadroDdf ERROR in loadAlgoTemplate\n"},
      {"bad_version.ddf", false, "gadroDdf ERROR in loadVersionSection\n"},
      {"bad_bsr.ddf", true, "gadroDdf ERROR in loadBsrInfoSection\n"},
      {"huge_bsr.ddf", true, "gadroDdf ERROR in loadBsrInfoSection\n"},
      {"missing.ddf", false, "gadroDdf ERROR in loadDeviceInfoSection\n"},
  };
  for (const auto& c : cases) {
    if (c.korvas) DefSetVariable("FAM_MKT", "KORVAS");
    GadroGenerator generator;
    PrintCapture printed;
    EXPECT_FALSE(Load(c.fixture, generator)) << c.fixture;
    // The message is the last thing printed (the reader may name the record before it).
    const std::string& text = printed.Text();
    const std::string message = c.message;
    // The lengths are unsigned, so a shorter text would make the subtraction below wrap around.
    ASSERT_GE(text.size(), message.size()) << c.fixture;
    EXPECT_EQ(text.substr(text.size() - message.size()), message) << c.fixture;
    // The search finds the first match; when that is also the tail, no other section has reported
    // an error.
    EXPECT_EQ(text.find("gadroDdf ERROR"), text.size() - message.size()) << c.fixture;
  }
}

TEST_F(Ddf, SectionsReadBeforeAFailureStay) {
  GadroGenerator generator;
  PrintCapture printed;
  EXPECT_FALSE(Load("bad_version.ddf", generator));
  EXPECT_EQ(Text(generator, "IDCODE"), "0F8071CF");
  EXPECT_EQ(templatesOf[&generator].at("JESD71"), "/opt/zelvo/a.xml");
}
