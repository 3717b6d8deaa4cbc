#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "GadroPrepareRun.h"
#include "ReadWholeFile.h"
#include "data/Security.h"
#include "data/SingleKey.h"
#include "gadro/GadroGeneratorInterface.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/YxelSection.h"
#include "template/StoreLookup.h"

namespace {

const std::string kFixtures = std::string(GADRO_SOURCE_DIR) + "/tests/frame/fixtures/";
const std::string kMissing = std::string(GADRO_BINARY_DIR) + "/frame-test-no-such-file";

std::vector<unsigned char> bytes16(const unsigned char* p) { return std::vector<unsigned char>(p, p + 16); }
std::vector<unsigned char> bytesOf(const gadroBitBuffer& b) { return b.GetBytes(); }

// The records one generation prepares before it writes a file, built here and filled by the
// preparation alone.
struct PreparedRun {
  gadroTemplateState templates;
  gadroDeviceProfile profile;
  ParameterMap store;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  gadroBoundaryScan boundaryScan;

  GadroErrorCode::GadroError_t operator()(const GadroParameterData& record) {
    return gadroPrepareRun({templates, profile, &store, security, array, from, nvm, boundaryScan}, record);
  }
  std::string param(const std::string& name) const { return gadroParameterText(&store, name, "<absent>"); }
};

// Every test starts from an empty configuration and collects what the library prints.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    YxelKill();
    previousSink = SysSetPrintSink([this](const std::string& m) { printed += m; });
  }
  void TearDown() override {
    SysSetPrintSink(previousSink);
    DefResetAll();
    YxelKill();
  }
  void useDeviceData(const std::string& fixture) {
    DefSetVariable("DEVICE_DATA_FILE", kFixtures + fixture);
    DefSetVariable("ZELVO_SW_ROOTDIR", "/root");
  }
  std::string param(const std::string& name) { return run.param(name); }

  PreparedRun run;
  GadroParameterData record;
  std::string printed;
  SysPrintSink previousSink;
};

TEST(KeyText, ConvertsPairsOfHexDigitsAndCountsAnythingElseAsZero) {
  struct Case {
    std::string text;
    std::vector<unsigned char> expected;
  };
  const std::vector<unsigned char> ascending = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                                0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  std::vector<unsigned char> withG = ascending;
  withG[0] = 0x0F;
  withG[15] = 0x00;
  std::vector<unsigned char> shortKey(16, 0);
  shortKey[0] = 0xAB;
  shortKey[1] = 0xC0;
  const Case cases[] = {
      {"0123456789ABCDEFFEDCBA9876543210", ascending},
      {"0123456789abcdefFEDCBA9876543210", ascending},
      {"0123456789ABCDEFFEDCBA98765432109999", ascending},  // only the first 32 characters count
      {"GF23456789ABCDEFFEDCBA98765432zz", withG},
      {"ABC", shortKey},  // a short text is never read past its end
      {"", std::vector<unsigned char>(16, 0)},
  };
  for (const Case& c : cases) {
    unsigned char out[16];
    for (unsigned char& b : out) b = 0x5A;
    KeyTextToBytes(c.text, out);
    EXPECT_EQ(bytes16(out), c.expected) << "'" << c.text << "'";
  }
}

TEST_F(Driver, EmptyKeyTextsLeaveNoKeys) {
  EXPECT_EQ(run(record), GadroErrorCode::eDeviceDataError);
  EXPECT_EQ(run.security.m_passKey.get(), nullptr);
  EXPECT_EQ(run.security.m_aesKey.get(), nullptr);
  EXPECT_TRUE(run.security.m_aesKeys.empty());
}

TEST_F(Driver, KeysAreDecodedAndTheAesKeyReversedInByteAndBitOrder) {
  record.m_passCode = "00112233445566778899aabbccddeeff";
  record.m_aesCode = "01000000000000000000000000000080";
  run(record);
  ASSERT_NE(run.security.m_passKey.get(), nullptr);
  EXPECT_EQ(bytes16(run.security.m_passKey.get()), std::vector<unsigned char>({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  ASSERT_NE(run.security.m_aesKey.get(), nullptr);
  std::vector<unsigned char> expectedKey(16, 0);
  expectedKey[15] = 0x80;  // lowest bit of the first byte
  expectedKey[0] = 0x01;   // highest bit of the last byte
  EXPECT_EQ(bytes16(run.security.m_aesKey.get()), expectedKey);

  // The key buffer holds the text's number by the block rule: its bytes last to first.
  ASSERT_EQ(run.security.m_aesKeys.size(), 1u);
  const gadroBitBuffer& key = run.security.m_aesKeys.front();
  EXPECT_EQ(key.GetBitCount(), 128u);
  unsigned char textBytes[16];
  KeyTextToBytes(record.m_aesCode, textBytes);
  gadroBitBuffer expected;
  gadroAppendBlock(expected, textBytes);
  EXPECT_EQ(bytesOf(key), bytesOf(expected));
  unsigned char block[16];
  gadroBufferToBlock(key, block);
  EXPECT_EQ(bytes16(block), bytes16(textBytes));
}

TEST_F(Driver, EncryptionFlagsNeedASecuredDeviceOutsideTheSecuritySettingFlow) {
  struct Case {
    bool secured, securitySetting, core, from;
    bool expectCore, expectFrom;
  };
  const Case cases[] = {
      {true, false, true, true, true, true},   {true, false, true, false, true, false},
      {true, false, false, true, false, true}, {false, false, true, true, false, false},
      {true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    PreparedRun each;
    record.m_programSecuredDev = c.secured;
    record.m_programSecuritySetting = c.securitySetting;
    record.m_coreFeature.m_encrypt = c.core;
    record.m_fromFeature.m_encrypt = c.from;
    each(record);
    EXPECT_EQ(each.security.m_encryptCore, c.expectCore) << c.secured << c.securitySetting << c.core << c.from;
    EXPECT_EQ(each.security.m_encryptFrom, c.expectFrom) << c.secured << c.securitySetting << c.core << c.from;
    EXPECT_EQ(each.profile.m_deviceInfo, &record.GetDeviceInfo());
  }
}

TEST_F(Driver, CoreVariantFollowsTheOptionsAndTheInternalDie) {
  struct Case {
    bool highSecurity, coreInstantiation;
    const char* dieInt;  // null: not defined
    const char* notM7;
    const char* notM1;
    bool forcedCore;
  };
  const Case cases[] = {
      {true, true, "M7X", "1", "1", false},
      {false, false, "M7X", "1", "1", false},
      {false, true, "M7X", "0", "1", true},
      {false, true, "M1", "1", "0", true},
      {false, true, "M2S", "<absent>", "<absent>", true},
      {false, true, "M", "<absent>", "<absent>", true},
      {false, true, nullptr, "<absent>", "<absent>", true},
  };
  for (const Case& c : cases) {
    DefResetAll();
    DefSetOption("HIGH_SECURITY_FLOW", c.highSecurity);
    DefSetOption("CORE_INSTANTIATION", c.coreInstantiation);
    if (c.dieInt != nullptr) DefSetVariable("DIE_INT", c.dieInt);
    PreparedRun each;
    each(record);
    const std::string label = std::to_string(c.highSecurity) + std::to_string(c.coreInstantiation) +
                              (c.dieInt ? c.dieInt : "(none)");
    EXPECT_EQ(each.param("NotM7"), c.notM7) << label;
    EXPECT_EQ(each.param("NotM1"), c.notM1) << label;
    EXPECT_EQ(each.security.m_encryptCore, c.forcedCore) << label;
    EXPECT_FALSE(each.security.m_encryptFrom) << label;
  }
}

TEST_F(Driver, SingleKeyDeviceWithoutSeedsPrintsAndFailsWithTheDeviceKeyCode) {
  DefSetOption("CORE_INSTANTIATION", true);
  DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
  useDeviceData("device.ddf");
  GadroErrorCode::GadroError_t result = GadroErrorCode::eSuccess;
  EXPECT_NO_THROW(result = run(record));
  EXPECT_EQ(result, GadroErrorCode::eDeviceKeyError);
  EXPECT_EQ(printed, "ERROR: PRG_INT_VALUE def variable is not set.\n");
  EXPECT_TRUE(run.security.m_encryptFrom);
  EXPECT_TRUE(run.security.m_encryptCore);
  EXPECT_EQ(param("DevName"), "<absent>") << "the run stopped before the device data";
}

TEST_F(Driver, SingleKeyDeviceAddsTheBuiltKeyAfterTheDesignKey) {
  DefSetOption("CORE_INSTANTIATION", true);
  DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
  DefSetVariable("PRG_INT_VALUE", "11 -22 333 4444");
  record.m_aesCode = "000102030405060708090A0B0C0D0E0F";
  useDeviceData("device.ddf");
  EXPECT_EQ(run(record), GadroErrorCode::ePassKeyRequired);

  unsigned char built[16];
  BuildSingleKey(11, -22, 333, 4444, built);
  ASSERT_EQ(run.security.m_aesKeys.size(), 2u);
  unsigned char first[16];
  KeyTextToBytes(record.m_aesCode, first);
  unsigned char block[16];
  gadroBufferToBlock(run.security.m_aesKeys.front(), block);
  EXPECT_EQ(bytes16(block), bytes16(first));
  gadroBufferToBlock(run.security.m_aesKeys.back(), block);
  EXPECT_EQ(bytes16(block), bytes16(built));
  ASSERT_NE(run.security.m_aesKey.get(), nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(run.security.m_aesKey.get()[15 - i], gadroBitReverse(built[i])) << i;
  EXPECT_EQ(run.nvm.m_nvmModules.size(), 0u);
  EXPECT_EQ(printed, "");
}

TEST_F(Driver, StandardNameChoosesTheTemplateAndReadsJesd71Afterwards) {
  struct Case {
    const char* die;  // null: not defined
    bool verification;
    const char* templateFile;
  };
  const Case cases[] = {
      {"KQ3T3F8", false, "/root/templates/early.xml"},
      {"KQ3T3F8", true, "/root/templates/plain.xml"},
      {"KQ3T3F80", false, "/root/templates/plain.xml"},
      {nullptr, false, "/root/templates/plain.xml"},
  };
  for (const Case& c : cases) {
    DefResetAll();
    useDeviceData("device.ddf");
    if (c.die != nullptr) DefSetVariable("DIE", c.die);
    DefSetOption("VERIFICATION", c.verification);
    PreparedRun each;
    const GadroErrorCode::GadroError_t result = each(record);
    EXPECT_NE(result, GadroErrorCode::eDeviceDataError) << (c.die ? c.die : "(none)");
    EXPECT_EQ(each.templates.m_algoTemplateFile, c.templateFile) << (c.die ? c.die : "(none)") << c.verification;
    EXPECT_EQ(each.templates.m_staplStandard, "JESD71");
  }
}

TEST_F(Driver, StandardWithoutATemplateIsDeviceDataError) {
  useDeviceData("device_no_es.ddf");
  DefSetVariable("DIE", "KQ3T3F8");
  record.m_fromFeature.m_mapFile = kMissing;  // never reached
  EXPECT_EQ(run(record), GadroErrorCode::eDeviceDataError);
  EXPECT_NE(printed.find("JESD71_ES"), std::string::npos) << printed;
  EXPECT_EQ(run.templates.m_algoTemplateFile, "");
  EXPECT_EQ(run.templates.m_staplStandard, "JESD71");
}

TEST_F(Driver, DevNameIsTheExternalDieOrEmpty) {
  useDeviceData("device_no_templates.ddf");
  DefSetVariable("DIE_EXT", "M2S010T");
  EXPECT_EQ(run(record), GadroErrorCode::eDeviceDataError);
  EXPECT_EQ(param("DevName"), "M2S010T");
  EXPECT_EQ(param("IDCODE"), "0F8071CF") << "sections read before the failure stay";

  DefRemoveVariable("DIE_EXT");
  PreparedRun second;
  second(record);
  EXPECT_EQ(second.param("DevName"), "");
}

// Results come from the first failing step, in the driver's order: device data, FROM map, the pass
// key a design key needs, core array data, NVM data, boundary-scan pattern.
TEST_F(Driver, StepsFailInOrder) {
  struct Case {
    const char* name;
    const char* deviceData;  // null: no device data file
    bool missingFromMap;
    bool extraKeyWithoutPassKey;
    bool missingCore;
    bool nvmWithoutFile;
    GadroErrorCode::GadroError_t expected;
    std::size_t nvmModules;
  };
  const Case cases[] = {
      {"device data", "device_no_templates.ddf", true, true, true, true, GadroErrorCode::eDeviceDataError, 0},
      {"no device data", nullptr, true, true, true, true, GadroErrorCode::eDeviceDataError, 0},
      {"FROM map", "device.ddf", true, true, true, true, GadroErrorCode::eFromMapError, 0},
      {"pass key", "device.ddf", false, true, true, true, GadroErrorCode::ePassKeyRequired, 0},
      {"array", "device.ddf", false, false, true, true, GadroErrorCode::eArrayDataError, 0},
      {"NVM", "device.ddf", false, false, false, true, GadroErrorCode::eNvmDataError, 1},
      {"boundary scan", "device.ddf", false, false, false, false, GadroErrorCode::eParameterError, 0},
  };
  for (const Case& c : cases) {
    DefResetAll();
    YxelKill();
    if (c.deviceData != nullptr) useDeviceData(c.deviceData);
    GadroParameterData r;
    if (c.missingFromMap) r.m_fromFeature = GadroFeatureFrom(false, kMissing + ".xml", 1);
    if (c.extraKeyWithoutPassKey) {
      DefSetOption("CORE_INSTANTIATION", true);
      DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
      DefSetVariable("PRG_INT_VALUE", "1 2 3 4");
      r.m_aesCode = "000102030405060708090A0B0C0D0E0F";
    }
    if (c.missingCore) r.m_coreFeature = GadroFeatureFpga(false, kMissing + ".dat");
    if (c.nvmWithoutFile) r.m_nvmFeatures.push_back(GadroFeatureNvm(false, "", "nvm0", 0));
    PreparedRun each;
    EXPECT_EQ(each(r), c.expected) << c.name;
    EXPECT_EQ(each.nvm.m_nvmModules.size(), c.nvmModules) << c.name;
    EXPECT_EQ(each.array.m_arrayData.GetBitCount(), 0u) << c.name;
  }
}

TEST(GeneratorInterface, NullRecordGivesSixAndKeepsTheChecksum) {
  GadroGeneratorInterface generator;
  EXPECT_EQ(generator.GetDesignChecksum(), nullptr);
  EXPECT_EQ(generator.GenerateProgramFile(nullptr), GadroErrorCode::eNullParameterData);
  EXPECT_EQ(generator.GetDesignChecksum(), nullptr);
}

TEST_F(Driver, InterfaceReturnsTheDriversResultWithoutAChecksumForAFailedRun) {
  GadroGeneratorInterface facade;
  EXPECT_EQ(facade.GenerateProgramFile(&record), GadroErrorCode::eDeviceDataError);
  EXPECT_EQ(facade.GetDesignChecksum(), nullptr);
}

// A run that writes its file gives the checksum; a later failed run keeps it.
TEST_F(Driver, InterfaceKeepsTheLastChecksumOverAFailedRun) {
  useDeviceData("device.ddf");
  DefSetVariable("ZELVO_SW_ROOTDIR", kFixtures);
  DefSetVariable("GEOMETRY_FILE", kFixtures + "tiny.geo");
  const std::string output = std::string(GADRO_BINARY_DIR) + "/frame-test-run.stp";
  record.m_outputFileName = output;
  record.m_deviceInfo.m_designName = "top";
  GadroGeneratorInterface facade;
  ASSERT_EQ(facade.GenerateProgramFile(&record), GadroErrorCode::eSuccess) << printed;
  ASSERT_NE(facade.GetDesignChecksum(), nullptr);
  const std::string checksum = facade.GetDesignChecksum();
  EXPECT_FALSE(checksum.empty());
  const std::string text = ReadWholeFile(output);
  EXPECT_NE(text.find("NOTE \"CHECKSUM\" \"" + checksum + "\";"), std::string::npos) << text;

  EXPECT_EQ(facade.GenerateProgramFile(nullptr), GadroErrorCode::eNullParameterData);
  EXPECT_EQ(facade.GetDesignChecksum(), checksum);
  DefRemoveVariable("DEVICE_DATA_FILE");
  EXPECT_EQ(facade.GenerateProgramFile(&record), GadroErrorCode::eDeviceDataError);
  ASSERT_NE(facade.GetDesignChecksum(), nullptr);
  EXPECT_EQ(facade.GetDesignChecksum(), checksum);
  std::remove(output.c_str());
}

TEST(OutputFile, OpenWriteCloseAndStatus) {
  GadroGenerator generator;
  const std::string path = std::string(GADRO_BINARY_DIR) + "/frame-test-output.stp";
  generator.OpenProgFile(path.c_str());
  EXPECT_EQ(generator.GetOutputFileIOStatus(), 0);
  generator.CloseProgFile();
  EXPECT_EQ(generator.GetOutputFileIOStatus(), 0);
  const std::string badPath = kMissing + "/dir/out.stp";
  generator.OpenProgFile(badPath.c_str());
  EXPECT_EQ(generator.GetOutputFileIOStatus(), 1);
  generator.OpenProgFile(path.c_str());  // a new file starts with a clean state
  EXPECT_EQ(generator.GetOutputFileIOStatus(), 0);
  generator.CloseProgFile();
  std::remove(path.c_str());
}

}  // namespace
