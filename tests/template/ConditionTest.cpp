#include "TemplateTestSupport.h"

using namespace template_test;

namespace {

// Generation state a case sets up; everything else stays as a fresh generator has it.
struct State {
  bool arrayData = false;
  int filePages = 0;
  int aesKeys = 0;
  bool security = false;
  bool sma = false;
  bool passKey = false;
  bool encryptCore = false;
  bool encryptFrom = false;
  const char* usercode = "";
  bool recordCoreEncrypted = false;
};

struct ConditionCase {
  const char* attributes;
  State state;
  std::vector<std::pair<const char*, const char*>> variables;
  bool skip;
  std::vector<const char*> options = {};
};

// Names a case by its attributes in test output.
void PrintTo(const ConditionCase& c, std::ostream* out) {
  *out << "[" << c.attributes << "] -> " << (c.skip ? "skip" : "write");
}

const ConditionCase kCases[] = {
    {"", {}, {}, false},
    {"ENCRYPT=\"ON\"", {}, {}, false},
    {"SERIAL_DMK=\"x\"", {}, {}, false},
    {"DEBUG=\"ON\"", {.arrayData = true}, {}, true},
    {"CBEDATA=\"TRUE\"", {}, {}, true},
    {"CBEDATA=\"FALSE\"", {}, {}, false},
    // SKIP
    {"SKIP=\"SECONLY\"", {}, {}, true},
    {"SKIP=\"SECONLY\"", {.arrayData = true}, {}, false},
    {"SKIP=\"SECONLY\"", {.filePages = 1}, {}, false},
    {"SKIP=\"SECON\"", {.security = true}, {}, true},
    {"SKIP=\"SECON\" ENCRYPT=\"ON\"", {}, {}, true},
    {"SKIP=\"SECON\" ENCRYPT=\"ON\"", {.aesKeys = 1}, {}, false},
    // SERIAL: never both
    {"SERIAL=\"SMA\"", {.filePages = 2, .sma = true}, {}, false},
    {"SERIAL=\"GENERIC\"", {.filePages = 2, .sma = true}, {}, true},
    {"SERIAL=\"SMA\"", {.filePages = 2}, {}, true},
    {"SERIAL=\"GENERIC\"", {.filePages = 2}, {}, false},
    {"SERIAL=\"GENERIC\"", {.filePages = 1}, {}, true},
    // SEC
    {"SEC=\"MATCH\"", {}, {}, true},
    {"SEC=\"MATCH\"", {.passKey = true}, {}, false},
    {"SEC=\"WRITE\"", {}, {}, true},
    {"SEC=\"WRITE\"", {.security = true}, {}, false},
    {"SEC=\"WRITE\" ENCRYPT=\"ON\"", {.security = true}, {}, true},
    // WRITE
    {"WRITE=\"XFXC\"", {}, {}, true},
    {"WRITE=\"XFXC\"", {.filePages = 1}, {}, false},
    {"WRITE=\"CORE\"", {}, {}, true},
    {"WRITE=\"CORE\" ENCRYPT=\"ON\"", {.arrayData = true}, {}, true},
    {"WRITE=\"CORE\" ENCRYPT=\"ON\"", {.arrayData = true, .encryptCore = true}, {}, false},
    {"WRITE=\"CORE\" ENCRYPT=\"OFF\"", {.arrayData = true, .encryptCore = true}, {}, true},
    {"WRITE=\"FROM\"", {}, {}, true},
    {"WRITE=\"FROM\" ENCRYPT=\"ON\"", {.filePages = 1}, {}, true},
    {"WRITE=\"FROM\" ENCRYPT=\"OFF\"", {.filePages = 1, .encryptFrom = true}, {}, true},
    {"WRITE=\"FROM\" SERIAL_FROM=\"TRUE\"", {.filePages = 1}, {}, true},
    {"WRITE=\"FROM\" SERIAL_FROM=\"TRUE\"", {.filePages = 2}, {}, false},
    {"WRITE=\"FROM\" SERIAL_FROM=\"FALSE\"", {.filePages = 1}, {}, false},
    {"WRITE=\"FROM\" SERIAL_FROM=\"FALSE\"", {.filePages = 2}, {}, true},
    {"WRITE=\"FROM\" SERIAL_FROM=\"DONTCARE\"", {.filePages = 3}, {}, false},
    {"WRITE=\"NVM\"", {.arrayData = true}, {}, true},
    {"WRITE=\"SILSIG\"", {}, {}, true},
    {"WRITE=\"SILSIG\"", {.usercode = "00000001"}, {}, false},
    {"WRITE=\"SILSIG\"", {.security = true, .usercode = "00000001"}, {}, true},
    // DEF: configuration variables
    {"DEF=\"PRG_BSR_SET_IO_=skipon_SAMPLE\"", {}, {{"PRG_BSR_SET_IO", "SAMPLE"}}, true},
    {"DEF=\"PRG_BSR_SET_IO_=skipon_SAMPLE\"", {}, {{"PRG_BSR_SET_IO", "Z"}}, false},
    {"DEF=\"PRG_BSR_SET_IO_=includeon_SAMPLE\"", {}, {{"PRG_BSR_SET_IO", "SAMPLE"}}, false},
    {"DEF=\"PRG_BSR_SET_IO_=includeon_SAMPLE\"", {}, {{"PRG_BSR_SET_IO", "Z"}}, true},
    {"DEF=\"CHECKING_PACKAGE_TYPE\"", {}, {}, false},
    {"DEF=\"CHECKING_PACKAGE_TYPE\"", {}, {{"CHECKING_PACKAGE_TYPE", "0"}}, true},
    {"DEF=\"PRG_VERIFY_PACKAGE\"", {}, {{"PRG_VERIFY_PACKAGE", "0"}}, true},
    {"DEF=\"PRG_VERIFY_PACKAGE\"", {}, {{"PRG_VERIFY_PACKAGE", "1"}}, false},
    {"DEF=\"SOMETHING_ELSE\"", {}, {}, false},
    // DEF: dual keys on an ARM part without the single-key option
    {"DEF=\"DUAL_KEY_SUPPORT_skip\"", {}, {}, false},
    {"DEF=\"DUAL_KEY_SUPPORT_include\"", {}, {}, true},
    {"DEF=\"DUAL_KEY_SUPPORT_skip\"", {}, {}, true, {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include\"", {}, {}, false, {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include\"", {}, {}, true, {"CORE_INSTANTIATION", "SINGLE_KEY_ARM_DEVICE"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC\"", {}, {}, false, {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC\"", {.recordCoreEncrypted = true}, {}, true,
     {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC\"", {.security = true, .recordCoreEncrypted = true}, {},
     false, {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY\"", {.recordCoreEncrypted = true}, {}, false,
     {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY\"", {.security = true, .recordCoreEncrypted = true}, {},
     true, {"CORE_INSTANTIATION"}},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY\"", {.recordCoreEncrypted = true}, {}, true,
     {"CORE_INSTANTIATION", "HIGH_SECURITY_FLOW"}},
    // DEVICES: three dies
    {"DEVICES=\"D250 D500 D1000\"", {}, {{"DIE_INT", "D500"}}, false},
    {"DEVICES=\"D250 D500 D1000\"", {}, {{"DIE_INT", "D60"}}, true},
    {"DEVICES=\"D250 D500 D1000\"", {}, {}, false},
    // The first test that says skip decides, whatever comes after it.
    {"CBEDATA=\"TRUE\" WRITE=\"XFXC\"", {.arrayData = true}, {}, true},
};

class Conditions : public ::testing::TestWithParam<ConditionCase> {
 protected:
  void SetUp() override { DefResetAll(); }
  void TearDown() override { DefResetAll(); }
  std::string dir = ScratchDir();
};

}  // namespace

TEST_P(Conditions, SkipOrWrite) {
  const ConditionCase& c = GetParam();
  for (const auto& [name, value] : c.variables) DefSetVariable(name, value);
  for (const char* option : c.options) DefSetOption(option, true);
  DeviceRecords device;
  device.profile = gadroReadDeviceProfile();
  GadroDeviceInfo info;
  info.m_usercode = c.state.usercode;
  device.profile.m_deviceInfo = &info;
  device.record.m_coreFeature = GadroFeatureFpga(c.state.recordCoreEncrypted, "core.dat");
  if (c.state.arrayData) device.array.m_arrayData = Bits({0x01}, 8);
  std::list<gadroBitBuffer> pages(static_cast<std::size_t>(c.state.filePages), Bits({0x00}, 8));
  for (auto& page : pages) device.from.m_fromFilePages.push_back(&page);
  for (int i = 0; i < c.state.aesKeys; ++i) device.security.m_aesKeys.push_back(Bits({0x00}, 8));
  if (c.state.passKey) device.security.m_passKey = gadroNewKeyBlock();
  device.security.m_programSecuritySetting = c.state.security;
  device.profile.m_smaSupport = c.state.sma;
  device.security.m_encryptCore = c.state.encryptCore;
  device.security.m_encryptFrom = c.state.encryptFrom;

  auto document = ParseText(dir, std::string("<t><action ") + c.attributes + "/></t>");
  Nodes actions(*document, "action");
  EXPECT_EQ(gadroSkip(actions[0], *document, device.Records()), c.skip);
}

INSTANTIATE_TEST_SUITE_P(Table, Conditions, ::testing::ValuesIn(kCases));

TEST(ConditionsNvm, ModuleStreamsDecideForTheModuleBeingWritten) {
  const std::string dir = ScratchDir();
  const std::string nvmFile = WriteFile(dir + "/nvm.dat", "PARTITION 0 2 0 0 0\n01 02\nEND\n");
  DeviceRecords device;
  device.nvm.m_nvmDataHandler.reset(new VeskNvmDataHandler);
  ASSERT_TRUE(device.nvm.m_nvmDataHandler->ReadNvmDataFile(nvmFile.c_str()));
  device.nvm.m_nvmModules.resize(1);
  device.nvm.m_nvmModules[0].m_dataStream = Bits({0x01}, 8);
  device.nvm.m_curNvmModule = &device.nvm.m_nvmModules[0];

  auto document = ParseText(dir, R"(<t><action WRITE="NVM"/><action WRITE="NVM" ENCRYPT="OFF"/>
                                      <action WRITE="NVM" ENCRYPT="ON"/></t>)");
  Nodes actions(*document, "action");
  EXPECT_FALSE(gadroSkip(actions[0], *document, device.Records()));
  EXPECT_FALSE(gadroSkip(actions[1], *document, device.Records()));
  EXPECT_TRUE(gadroSkip(actions[2], *document, device.Records()));
  // With no module current, any module's streams decide.
  device.nvm.m_curNvmModule = nullptr;
  EXPECT_TRUE(gadroSkip(actions[2], *document, device.Records()));
  device.nvm.m_nvmModules[0].m_encDataStream = Bits({0x01}, 8);
  EXPECT_FALSE(gadroSkip(actions[2], *document, device.Records()));
}
