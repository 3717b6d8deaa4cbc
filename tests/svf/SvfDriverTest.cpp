// Which SVF files a generation writes, their section order, write failures, and a real SVF player.
#include <gtest/gtest.h>

#include <filesystem>

#include "SvfPlayer.h"
#include "SvfTestSupport.h"
#include "host/SysPrint.h"

namespace {

const unsigned char kPassKey[16] = {0xC0, 0xFF, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Each test fills the inherited `svf` records, runs `generate()` and then reads back the files it
// left in `dir`. SetUpDesign alone is enough for a plain design; SetUpKeys adds the key material
// that the security and encryption tests need on top.
class SvfDriverTest : public SvfTest {
 protected:
  // A design with every kind of data: array, lock, one FROM page, one NVM module.
  void SetUpDesign() {
    // The output name keeps its extension and the SVF suffix is appended to it, so "design.stp"
    // gives "design.stp_EPV.SVF", the form that File() rebuilds.
    svf.output.m_outputFileName = dir + "/design.stp";
    svf.set("IDCODE", "0F8071CF");
    svf.set("IDMASK", "0FFFFFFF");
    svf.set("NumberOfMapRows", "2");
    svf.set("NumberOfSDTiles", "1");
    svf.set("hexChecksum", "1A2B");
    svf.set("ch7DesignName", "C3870E1C3870E1C387");
    svf.set("usercode", "12345678");
    svf.set("ULOCK", "#000000000000");
    // The rightmost character is page 0, so this mask selects just page 0 and agrees with the
    // single page pushed into `m_fromPages` below.
    svf.set("FromAddressMask", "#00000001");
    // 2 * 8 * 26 gives 416 bits, whose leading factor has to agree with the NumberOfMapRows of 2
    // set above. Setting every third bit keeps the data from being uniform.
    for (int i = 0; i < 2 * 8 * 26; ++i) svf.array.m_arrayData.AppendBit(i % 3 == 0);
    svf.array.m_arrayData.Flush();
    svf.setBits("Data", &svf.array.m_arrayData, true);
    for (int i = 0; i < 8 * 26; ++i) svf.security.m_rlockPattern.AppendBit(1);
    svf.setBits("rlockPattern", &svf.security.m_rlockPattern);
    gadroBitBuffer from;
    for (int i = 0; i < 32; ++i) from.AppendByteLsbFirst(static_cast<unsigned char>(i * 7));
    svf.from.m_fromPages.push_back(from);

    // The module is built in full, flushes included, before push_back copies it; a change made to
    // `module` afterwards would not reach `svf`.
    nvmModuleData module;
    AppendLsbFirst(module.m_addrStream, 0x100, 22);
    AppendLsbFirst(module.m_parSizeStream, 32, 32);
    AppendLsbFirst(module.m_protectStream, 5, 3);
    // Multiplying by 0x01010101 puts the word's index into each of its four bytes, for example
    // 0x05050505 for word 5. The encrypted stream that follows is twice as long, 64 words against
    // 32, so plain and encrypted data differ in length as well as content.
    for (uint32_t i = 0; i < 32; ++i) AppendLsbFirst(module.m_dataStream, 0x01010101u * i, 32);
    for (uint32_t i = 0; i < 64; ++i) AppendLsbFirst(module.m_encDataStream, 0x9E3779B9u * i, 32);
    for (uint32_t i = 0; i < 4; ++i) AppendLsbFirst(module.m_encProtectStream, 0xDEADBEEFu + i, 32);
    // The address (22 bits) and protect (3 bits) streams end in the middle of a byte, while the
    // others are made of whole 32-bit words; only these two are flushed.
    module.m_addrStream.Flush();
    module.m_protectStream.Flush();
    module.m_numPartitions = 1;
    svf.nvm.m_nvmModules.push_back(module);
  }
  // Kept apart from SetUpDesign so that a scenario can run without keys. Like SetUpDesign it
  // appends to a list, so call it once per test.
  void SetUpKeys() {
    svf.security.m_passKey = KeyBlockBytes(kPassKey);
    gadroBitBuffer key;
    for (int i = 0; i < 16; ++i) key.AppendByteLsbFirst(static_cast<unsigned char>(0x30 + i));
    svf.security.m_aesKeys.push_back(key);
    svf.set("KDATA", "00112233445566778899AABBCCDDEEFF");
  }
  std::string File(const std::string& suffix) const { return dir + "/design.stp_" + suffix + ".SVF"; }
  // Directory iteration has no defined order, so the names are sorted to make comparison with a
  // fixed list possible. Every entry of `dir` is returned, which means a stray extra file fails a
  // test too.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(SvfDriverTest, ProgramAndVerifyFilesInSectionOrder) {
  SetUpDesign();
  ASSERT_EQ(svf.generate(), GadroErrorCode::eSuccess);
  EXPECT_EQ(Written(), (Names{"design.stp_EPV.SVF", "design.stp_V.SVF"}));
  const std::string epv = ReadWholeFile(File("EPV"));
  // rfind with position 0 can match only at the start, so this checks that the file begins with
  // the header.
  EXPECT_EQ(epv.rfind("! CREATOR: NA\n", 0), 0u);
  EXPECT_EQ(SectionNames(epv),
            (Names{"idcode", "enable", "erase", "program_urow", "program_from", "verify_from", "program_array",
                   "program_nvm_0", "verify_array", "verify_nvm", "Program Rlock", "program_sec", "disable"}));
  EXPECT_EQ(SectionNames(ReadWholeFile(File("V"))),
            (Names{"idcode", "enable", "verify_from", "verify_array", "verify_nvm", "disable"}));
  EXPECT_EQ(CountLines(ReadWholeFile(File("V")), "SDR 2 TDI (0);"), 4);
  // The expected ending is 19 characters long, both line feeds included. For a file shorter than
  // that the subtraction would wrap and substr would throw.
  EXPECT_EQ(epv.substr(epv.size() - 19), "! ZLV_TE_TAG halt\n\n");
}

// With the security setting on, the E_K and P_K files take the place of EPV and V. They share
// their section list except that only P_K has program_sec, and their enable sections differ in the
// UKEY match.
TEST_F(SvfDriverTest, SecuritySettingWritesEkThenPk) {
  SetUpDesign();
  SetUpKeys();
  svf.security.m_programSecuritySetting = true;
  svf.security.m_encryptCore = true;
  ASSERT_EQ(svf.generate(), GadroErrorCode::eSuccess);
  EXPECT_EQ(Written(), (Names{"design.stp_E_K.SVF", "design.stp_P_K.SVF"}));
  // Only `encryptCore` is set, so the array sections carry the "enc_" prefix while the FROM and
  // NVM sections keep their plain names.
  const Names program{"idcode",        "enable",         "erase",         "program_urow",
                      "program_from",  "verify_from",    "enc_program_array", "program_nvm_0",
                      "enc_verify_array", "verify_nvm",  "Program Rlock"};
  Names withSec = program;
  withSec.push_back("program_sec");
  withSec.push_back("disable");
  Names withoutSec = program;
  withoutSec.push_back("disable");
  const std::string ek = ReadWholeFile(File("E_K"));
  const std::string pk = ReadWholeFile(File("P_K"));
  EXPECT_EQ(SectionNames(ek), withoutSec);
  EXPECT_EQ(SectionNames(pk), withSec);
  EXPECT_EQ(CountLines(Section(ek, "enable"), "!UKEY Match"), 1);
  EXPECT_EQ(CountLines(Section(pk, "enable"), "!UKEY Match"), 0);
  EXPECT_EQ(CountLines(Section(pk, "enable"), "!Verify DMK"), 1);
}

// The first case turns verification off for a particular die: EPV loses its three verify sections,
// yet V keeps them. The second programs a secured device: the NVM section becomes
// program_nvm_enc_0 and verify_nvm disappears from both files.
TEST_F(SvfDriverTest, SkipVerifyAndSecuredDeviceDropVerifySections) {
  struct Case {
    bool verification;
    const char* die;
    bool securedDevice;
    Names epv;
    Names v;
  };
  const Case cases[] = {
      {false, "KQ3T3F8", false,
       {"idcode", "enable", "erase", "program_urow", "program_from", "program_array", "program_nvm_0",
        "Program Rlock", "program_sec", "disable"},
       {"idcode", "enable", "verify_from", "verify_array", "verify_nvm", "disable"}},
      {true, "KQ3T3F8", true,
       {"idcode", "enable", "erase", "program_urow", "program_from", "verify_from", "program_array",
        "program_nvm_enc_0", "verify_array", "Program Rlock", "program_sec", "disable"},
       {"idcode", "enable", "verify_from", "verify_array", "disable"}},
  };
  // Called once, outside the loop, because it appends to the bit buffers and lists; a second call
  // would double the design.
  SetUpDesign();
  for (const Case& c : cases) {
    // Options and variables are global and must not leak from one case into the next. The records
    // in `svf` persist instead, so `m_programSecuredDev` is assigned in every case.
    DefResetAll();
    DefSetOption("VERIFICATION", c.verification);
    DefSetVariable("DIE", c.die);
    svf.security.m_programSecuredDev = c.securedDevice;
    ASSERT_EQ(svf.generate(), GadroErrorCode::eSuccess);
    EXPECT_EQ(SectionNames(ReadWholeFile(File("EPV"))), c.epv) << c.verification;
    EXPECT_EQ(SectionNames(ReadWholeFile(File("V"))), c.v) << c.verification;
  }
}

TEST_F(SvfDriverTest, ExcludedDevicesWriteNoFile) {
  SetUpDesign();
  // An excluded device is skipped with a success code, so only the empty directory shows the
  // exclusion. These names have to run before the accepted one below, which leaves files behind.
  for (const char* device : {"KQ11T11F9", "M1KQ11T11F9", "M7KQ11T11F9"}) {
    svf.parameterData.m_deviceInfo.m_inDeviceName = device;
    EXPECT_EQ(svf.generate(), GadroErrorCode::eSuccess);
    EXPECT_TRUE(Written().empty()) << device;
  }
  svf.parameterData.m_deviceInfo.m_inDeviceName = "XM7KQ11T11F9";  // containing a name does not count
  EXPECT_EQ(svf.generate(), GadroErrorCode::eSuccess);
  EXPECT_EQ(Written().size(), 2u);
}

TEST_F(SvfDriverTest, FileThatCannotBeCreatedIsAnError) {
  SetUpDesign();
  svf.output.m_outputFileName = dir + "/missing/design.stp";
  std::string messages;
  // The sink captures the local `messages` by reference, so the previous one must be put back
  // before the test ends. The check in between is an EXPECT because a failing ASSERT would return
  // early and leave the sink dangling.
  SysPrintSink previous = SysSetPrintSink([&](const std::string& m) { messages += m; });
  EXPECT_EQ(svf.generate(), GadroErrorCode::eWriteAlgoFileError);
  SysSetPrintSink(previous);
  // The message gives the system's reason.
  EXPECT_NE(messages.find("cannot create SVF file " + dir + "/missing/design.stp_EPV.SVF: No such file or directory"),
            std::string::npos)
      << messages;
}

TEST_F(SvfDriverTest, FileThatCannotBeWrittenIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  SetUpDesign();
  // /dev/full can be opened but refuses every write for lack of space. Linking the EPV name to it
  // lets creation succeed, so the error has to come from writing, unlike in the missing directory
  // test.
  std::filesystem::create_symlink("/dev/full", File("EPV"));
  std::string messages;
  SysPrintSink previous = SysSetPrintSink([&](const std::string& m) { messages += m; });
  EXPECT_EQ(svf.generate(), GadroErrorCode::eWriteAlgoFileError);
  SysSetPrintSink(previous);
  EXPECT_NE(messages.find(File("EPV")), std::string::npos) << messages;
}

// Every file of these scenarios must be playable by OpenOCD, statement by statement.
struct PlayScenario {
  // Becomes the test's name suffix through the lambda at the instantiation, so it must be unique
  // and made of letters and digits.
  const char* name;
  bool keys;
  bool encryptCore;
  bool encryptFrom;
  bool securedDevice;
  bool securitySetting;
  // Null leaves the DIE variable unset by this test.
  const char* die;
};

class SvfPlayTest : public SvfDriverTest, public ::testing::WithParamInterface<PlayScenario> {};

TEST_P(SvfPlayTest, OpenOcdParsesEveryStatement) {
  const PlayScenario& s = GetParam();
  SetUpDesign();
  if (s.keys) SetUpKeys();
  svf.security.m_encryptCore = s.encryptCore;
  svf.security.m_encryptFrom = s.encryptFrom;
  svf.security.m_programSecuredDev = s.securedDevice;
  svf.security.m_programSecuritySetting = s.securitySetting;
  if (s.die != nullptr) DefSetVariable("DIE", s.die);
  ASSERT_EQ(svf.generate(), GadroErrorCode::eSuccess);
  // The names are taken from the directory because they depend on the scenario, E_K and P_K under
  // the security setting and EPV and V otherwise. Asserting two of them keeps the loop from
  // passing on an empty list.
  const Names files = Written();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) EXPECT_TRUE(SvfPlaysCleanly(dir + "/" + file));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SvfPlayTest,
    ::testing::Values(PlayScenario{"plain", false, false, false, false, false, nullptr},
                      PlayScenario{"encryptedFromAndArray", true, true, true, false, false, nullptr},
                      PlayScenario{"securedDeviceEncryptedNvm", true, true, true, true, false, nullptr},
                      PlayScenario{"securitySetting", true, false, false, false, true, nullptr},
                      PlayScenario{"skipVerifyDie", true, false, false, false, false, "KQ3T3F8"}),
    [](const ::testing::TestParamInfo<PlayScenario>& info) { return std::string(info.param.name); });

TEST(SvfPlayer, RejectsAStatementItCannotParse) {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/gadro-svf-bad-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/bad.svf";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the player opens it. The second write below truncates the same file.
  std::ofstream(path) << "SIR 8 TDI (0F);\nSDR 5 TDI (FF);\n";  // 8 bits of data for a 5-bit register
  EXPECT_FALSE(PlaySvfFile(path).parsed);
  std::ofstream(path) << "SIR 8 TDI (0F);\nSDR 32 TDI (00000000) TDO (0F8071CF) MASK (0FFFFFFF);\n";
  EXPECT_TRUE(SvfPlaysCleanly(path));  // a TDO mismatch alone is no parse failure
  std::filesystem::remove_all(pattern);
}

}  // namespace
