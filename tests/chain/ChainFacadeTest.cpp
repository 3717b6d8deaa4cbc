// The chain facade: device setup from the device data, the output file, classification.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReadWholeFile.h"
#include "X25Crc.h"
#include "gadro/GadroCbeInterface.h"
#include "host/DefConfig.h"
#include "template/rpParameter.h"

namespace {
const std::string kFixtures = std::string(GADRO_SOURCE_DIR) + "/tests/chain/fixtures";

std::string Text(ParameterMap* store, const std::string& name) {
  const auto found = store->find(name);
  return found == store->end() ? "<absent>" : found->second.m_text;
}

class ChainFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    DefSetVariable("ZELVO_SW_ROOTDIR", kFixtures);
    DefSetVariable("DIE_EXT", "KQ3T3F8_EXT");
    info.m_inFamilyName = "FAMX";
    info.m_inDeviceName = "KQ3T3F8";
    info.m_inPackageName = "FG484";
  }
  void TearDown() override { DefResetAll(); }

  // The device's store after ReadXMLfile, or null when that failed.
  ParameterMap* ReadDevice(GadroCbeInterface& facade, int targetId) {
    ParameterMap* store = facade.NewMapParameter();
    facade.InsertParameter(store, "DeviceTargetID", std::to_string(targetId));
    facade.SetGadroDeviceInfo(info);
    return facade.ReadXMLfile(store) ? store : nullptr;
  }

  GadroDeviceInfo info;
};
}  // namespace

TEST_F(ChainFacade, ReadsTheDeviceTemplateOfItsStandard) {
  const struct {
    bool verification;
    const char* die;
    const char* templateFile;
  } cases[] = {
      {false, "KQ3T3F8", "/writer_es.xml"},
      {true, "KQ3T3F8", "/writer.xml"},
      {false, "OTHER", "/writer.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.die) + (c.verification ? " with VERIFICATION" : ""));
    DefSetOption("VERIFICATION", c.verification);
    info.m_inDeviceName = c.die;
    GadroCbeInterface facade;
    ParameterMap* chain = facade.GetMapParameter();
    ASSERT_NE(chain, nullptr);
    ParameterMap* store = ReadDevice(facade, 5);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(facade.GetMapParameter(), store);
    EXPECT_EQ(facade.GetMapParameter(5), store);
    EXPECT_EQ(Text(store, "sCbeAlgoTemplate"), kFixtures + c.templateFile);
    EXPECT_EQ(Text(store, "IDCODE"), "0F8071CF");
    EXPECT_EQ(Text(store, "DevName"), "KQ3T3F8_EXT");
    EXPECT_EQ(Text(store, "DeviceIntName"), "");
    EXPECT_EQ(Text(chain, "IDCODE"), "<absent>");
    // The device's names are visible to the host only while its data are read.
    EXPECT_EQ(DefGetFL("DIE", __FILE__, __LINE__), nullptr);
    EXPECT_EQ(DefGetFL("FAM", __FILE__, __LINE__), nullptr);
  }
}

TEST_F(ChainFacade, TemplateParametersAndExitCodesGoToTheDeviceStore) {
  GadroCbeInterface facade;
  ParameterMap* store = ReadDevice(facade, 2);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Text(store, "Flavour"), "ES");
  EXPECT_EQ(Text(store, "eOk"), "0");
}

TEST_F(ChainFacade, DeviceWithoutDataOrDescriptionIsRefused) {
  GadroCbeInterface facade;
  info.m_inDeviceName = "NOSUCHDIE";
  EXPECT_EQ(ReadDevice(facade, 1), nullptr);
  EXPECT_FALSE(facade.ReadXMLfile(nullptr));
  // Whatever the outcome, a store handed to ReadXMLfile belongs to the facade from then on.
  GadroCbeInterface undescribed;
  ParameterMap* store = undescribed.NewMapParameter();
  EXPECT_FALSE(undescribed.ReadXMLfile(store));
  EXPECT_EQ(undescribed.GetMapParameter(), store);
}

TEST_F(ChainFacade, CloseReportsWhetherTheFileWasWritten) {
  GadroCbeInterface facade;
  facade.OpenProgFile((std::string(GADRO_BINARY_DIR) + "/chain_facade.stp").c_str());
  EXPECT_EQ(facade.CloseProgFile(), 0);
  GadroCbeInterface unopened;
  unopened.OpenProgFile((std::string(GADRO_BINARY_DIR) + "/no/such/folder/chain.stp").c_str());
  EXPECT_EQ(unopened.CloseProgFile(), 1);
  // The text still buffered when the file is closed must reach the disk too.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
  GadroCbeInterface full;
  full.OpenProgFile("/dev/full");
  ASSERT_TRUE(full.WriteCbeStaplFileForNotes(kFixtures + "/writer.xml", 1));
  EXPECT_EQ(full.CloseProgFile(), 1);
}

// Each file opened on the facade has the CRC of its own text: the register starts afresh per file.
TEST_F(ChainFacade, EachFileOnOneFacadeStatesTheCrcOfItsOwnText) {
  GadroCbeInterface facade;
  facade.InsertParameter(facade.GetMapParameter(), "ChainDeviceNumbers", "0");
  for (const char* name : {"first", "second"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(GADRO_BINARY_DIR) + "/chain_facade_" + name + ".stp";
    facade.OpenProgFile(path.c_str());
    ASSERT_TRUE(facade.WriteCbeStaplFileForNotes(kFixtures + "/writer.xml", 1));
    ASSERT_TRUE(facade.WriteCbeStaplFileForCRC(kFixtures + "/writer.xml", 1));
    ASSERT_EQ(facade.CloseProgFile(), 0);
    const std::string written = ReadWholeFile(path);
    EXPECT_EQ(written.substr(0, written.find("CRC ")), "NOTE \"DEVICES\" \"0\";\n");
    EXPECT_TRUE(CrcStatementMatches(written)) << written;
  }
}

TEST_F(ChainFacade, ArmPartTestUsesTheDeviceAndLeavesNoVariables) {
  DefSetOption("CORE_INSTANTIATION", true);
  GadroCbeInterface facade;
  EXPECT_FALSE(facade.IsArmPart()) << "no device info";
  facade.SetGadroDeviceInfo(info);
  EXPECT_TRUE(facade.IsArmPart());
  DefSetOption("HIGH_SECURITY_FLOW", true);
  EXPECT_FALSE(facade.IsArmPart());
  EXPECT_EQ(DefGetFL("PACKAGE", __FILE__, __LINE__), nullptr);
  EXPECT_EQ(facade.ConvertPackageType("FG484"), 7);
  EXPECT_EQ(facade.ConvertPackageType("XX1"), 0);
}
