// The chain facade: device setup from the device data, the output file, classification.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReadWholeFile.h"
#include "StrictParameterKeys.h"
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

TEST_F(ChainFacade, DeviceWhoseDataNameNoTemplateOfItsStandardIsRefused) {
  // The early-silicon die's data register a "JESD71" template only: without VERIFICATION the die
  // needs the "JESD71_ES" one, and the plain template does not stand in for it.
  DefSetVariable("ZELVO_SW_ROOTDIR", kFixtures + "/no_es");
  for (const bool verification : {false, true}) {
    SCOPED_TRACE(verification ? "with VERIFICATION" : "without VERIFICATION");
    DefSetOption("VERIFICATION", verification);
    GadroCbeInterface facade;
    ParameterMap* store = facade.NewMapParameter();
    facade.SetGadroDeviceInfo(info);
    EXPECT_EQ(facade.ReadXMLfile(store), verification);
    EXPECT_EQ(Text(store, "sCbeAlgoTemplate"), verification ? kFixtures + "/no_es/../writer.xml" : "<absent>");
  }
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
    ASSERT_TRUE(facade.WriteCbeStaplFileForActions(kFixtures + "/writer.xml", 1));  // none for no device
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

// The facade holds the sections to the chain order: a call out of order writes nothing and names
// the call that is due, and the file written around the refused calls is the one written in order.
TEST_F(ChainFacade, RefusesSectionsOutOfOrderNamingTheDueCall) {
  const UnknownParameterKeys templateValues;  // "Value" is the fixture template's own
  const std::string templateFile = kFixtures + "/writer.xml";
  const auto setUp = [&](GadroCbeInterface& facade) {
    facade.InsertParameter(facade.GetMapParameter(), "ChainDeviceNumbers", "2");
    for (int targetId : {3, 5}) {
      ParameterMap* store = ReadDevice(facade, targetId);
      ASSERT_NE(store, nullptr);
      facade.InsertParameter(store, "Value", "V" + std::to_string(targetId));
    }
  };
  const struct {
    GadroCbeSection section;
    int targetId;
    const char* problem;  // empty: written
  } steps[] = {
      {eCbeDatas, 3, "WriteCbeStaplFileForDatas for target ID 3 out of order: WriteCbeStaplFileForNotes is due"},
      {eCbeNotes, 3, ""},
      {eCbeCrc, 3, "WriteCbeStaplFileForCRC out of order: WriteCbeStaplFileForActions is due"},
      {eCbeActions, 3, ""},
      {eCbeDatas, 5, "WriteCbeStaplFileForDatas for target ID 5 out of order: WriteCbeStaplFileForDatas for target "
                     "ID 3 is due"},
      {eCbeProcedures, 3, "WriteCbeStaplFileForProcedures for target ID 3 out of order: "
                          "WriteCbeStaplFileForDatas for target ID 3 is due"},
      {eCbeDatas, 3, ""},
      {eCbeDatas, 5, ""},
      {eCbeProcedures, 5, "WriteCbeStaplFileForProcedures for target ID 5 out of order: "
                          "WriteCbeStaplFileForProcedures for target ID 3 is due"},
      {eCbeProcedures, 3, ""},
      {eCbeProcedures, 5, ""},
      {eCbeCrc, 3, ""},
      {eCbeNotes, 3, "WriteCbeStaplFileForNotes out of order: the chain file has all its sections; CloseProgFile is "
                     "due"},
  };

  GadroCbeInterface facade;
  setUp(facade);
  EXPECT_FALSE(facade.WriteCbeStaplFileForNotes(templateFile, 3));
  EXPECT_EQ(facade.CbeOrderProblem(), "WriteCbeStaplFileForNotes out of order: OpenProgFile is due first");
  const std::string refusedPath = std::string(GADRO_BINARY_DIR) + "/chain_facade_order_refused.stp";
  facade.OpenProgFile(refusedPath.c_str());
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(GadroCbeInterface::SectionCallName(step.section)) + " " +
                 std::to_string(step.targetId));
    EXPECT_EQ(facade.WriteCbeSection(step.section, templateFile, step.targetId), *step.problem == '\0');
    EXPECT_EQ(facade.CbeOrderProblem(), step.problem);
  }
  EXPECT_EQ(facade.NextCbeSection().section, eCbeComplete);
  ASSERT_EQ(facade.CloseProgFile(), 0);

  // The same chain written by asking the facade for each call in turn.
  GadroCbeInterface inOrder;
  setUp(inOrder);
  const std::string path = std::string(GADRO_BINARY_DIR) + "/chain_facade_order.stp";
  inOrder.OpenProgFile(path.c_str());
  std::vector<std::pair<GadroCbeSection, int>> calls;
  for (GadroCbeSectionCall call = inOrder.NextCbeSection(); call.section != eCbeComplete;
       call = inOrder.NextCbeSection()) {
    calls.emplace_back(call.section, call.deviceTargetId);
    ASSERT_TRUE(inOrder.WriteCbeSection(call.section, templateFile, call.deviceTargetId)) << inOrder.CbeOrderProblem();
    ASSERT_LE(calls.size(), 8u);
  }
  ASSERT_EQ(inOrder.CloseProgFile(), 0);
  const std::vector<std::pair<GadroCbeSection, int>> expected = {
      {eCbeNotes, 3}, {eCbeActions, 3}, {eCbeDatas, 3}, {eCbeDatas, 5},
      {eCbeProcedures, 3}, {eCbeProcedures, 5}, {eCbeCrc, 3}};
  EXPECT_EQ(calls, expected);
  const std::string written = ReadWholeFile(path);
  EXPECT_EQ(ReadWholeFile(refusedPath), written);
  EXPECT_NE(written.find("DATA D_DEV3 V3;\nDATA D_DEV5 V5;\n"), std::string::npos) << written;
  EXPECT_NE(written.find("PROCEDURE P_DEV3;\nPROCEDURE P_DEV5;\n"), std::string::npos) << written;
  EXPECT_TRUE(CrcStatementMatches(written)) << written;
}

// After a section fails the file cannot be completed: every further section is refused until a new
// file is opened.
TEST_F(ChainFacade, AFailedSectionEndsTheFileUntilTheNextOpen) {
  GadroCbeInterface facade;
  facade.InsertParameter(facade.GetMapParameter(), "ChainDeviceNumbers", "0");
  const std::string path = std::string(GADRO_BINARY_DIR) + "/chain_facade_failed.stp";
  facade.OpenProgFile(path.c_str());
  // A template that cannot be read fails the section; nothing is thrown out of the facade.
  EXPECT_FALSE(facade.WriteCbeStaplFileForNotes(kFixtures + "/no_such_template.xml", 1));
  EXPECT_EQ(facade.LastFault(), GadroErrorCode::eInternalError) << "the template's fault is the call's";
  EXPECT_EQ(facade.CbeOrderProblem(), "");
  EXPECT_EQ(facade.NextCbeSection().section, eCbeComplete);
  EXPECT_FALSE(facade.WriteCbeStaplFileForNotes(kFixtures + "/writer.xml", 1));
  EXPECT_EQ(facade.CbeOrderProblem(),
            "WriteCbeStaplFileForNotes out of order: a section of this file failed, so it cannot be completed; "
            "OpenProgFile is due to start a new one");
  facade.CloseProgFile();
  facade.OpenProgFile(path.c_str());
  EXPECT_TRUE(facade.WriteCbeStaplFileForNotes(kFixtures + "/writer.xml", 1));
  EXPECT_EQ(facade.LastFault(), GadroErrorCode::eSuccess);
  EXPECT_EQ(facade.NextCbeSection().section, eCbeActions);
  facade.CloseProgFile();
}
