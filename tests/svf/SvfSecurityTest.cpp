// Entry into programming mode with its key checks, the security section and the key statements.
#include <gtest/gtest.h>

#include "SvfTestSupport.h"

namespace {

const unsigned char kPassKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                    0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
const char* kPassKeyText = "0123456789ABCDEF1032547698BADCFE";  // byte 0 first

gadroBitBuffer DesignKey() {
  gadroBitBuffer key;
  for (int i = 0; i < 16; ++i) key.AppendByteLsbFirst(static_cast<unsigned char>(0xA0 + i));
  return key;
}
const char* kDesignKeyText = "AFAEADACABAAA9A8A7A6A5A4A3A2A1A0";  // byte 15 first

const char* kUkeyStatus =
    "SDR 128 TDI (00000000000000000000000000000000)\n        TDO (00000000000000000000000000000001)\n"
    "        MASK (00000000000000000000000000000003);\n";

class SvfEnableTest : public SvfTest {};

TEST_F(SvfEnableTest, PlainEntryWithoutKeyChecks) {
  svf.set("IDCODE", "0F8071CF");
  svf.set("IDMASK", "0FFFFFFF");
  EXPECT_EQ(Capture([&] { svf.enable(false); }),
            "ENDIR IRPAUSE;\nENDDR DRPAUSE;\n!Set TCK to 4MHz\nFREQUENCY 4E6 HZ;\nSTATE RESET;\n"
            "! ZLV_TE_TAG idcode\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n!Check IDCODE\nSIR 8 TDI (0F);\n"
            "SDR 32 TDI (00000000) TDO (0F8071CF) MASK (0FFFFFFF);\n! ZLV_TE_TAG halt\n\n"
            "! ZLV_TE_TAG enable\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n!Enter Programming Mode\nSIR 8 TDI (80);\n"
            "SDR 18 TDI (00000);\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-3 SEC;\nSIR 8 TDI (80) TDO (01) MASK (23);\n"
            "SDR 18 TDI (00000) TDO (30000) MASK (10000);\n\n! ZLV_TE_TAG halt\n\n");
}

TEST_F(SvfEnableTest, IdcodeMaskIsLeftOutOnlyWhenVerificationIsSkipped) {
  struct Case {
    bool verification;
    const char* die;
    const char* statement;
  };
  const Case cases[] = {
      {false, "KQ3T3F8", "SDR 32 TDI (00000000) TDO (00000000);"},
      {true, "KQ3T3F8", "SDR 32 TDI (00000000) TDO (00000000) MASK (00000000);"},
      {false, "KQ3T3F", "SDR 32 TDI (00000000) TDO (00000000) MASK (00000000);"},
  };
  for (const Case& c : cases) {
    DefResetAll();
    DefSetOption("VERIFICATION", c.verification);
    DefSetVariable("DIE", c.die);
    EXPECT_EQ(CountLines(Capture([&] { svf.enable(false); }), c.statement), 1) << c.die << c.verification;
  }
}

TEST_F(SvfEnableTest, KeyCheckChoice) {
  struct Case {
    bool passKey;
    bool programKeyFile;
    bool highSecurityFlow;
    bool coreInstantiation;
    bool encryptCore;
    bool encryptFrom;
    bool ukeyMatch;
    bool dmkVerify;
  };
  const Case cases[] = {
      {true, false, false, false, false, false, true, false},
      {true, false, false, true, true, true, true, false},   // the pass key wins
      {true, true, false, false, false, false, false, false},  // P_K never matches the pass key
      {true, true, false, false, true, false, false, true},
      {false, false, false, true, false, false, false, true},
      {false, false, true, true, false, false, false, false},
      {false, false, false, false, false, true, false, true},
      {false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    DefResetAll();
    DefSetOption("HIGH_SECURITY_FLOW", c.highSecurityFlow);
    DefSetOption("CORE_INSTANTIATION", c.coreInstantiation);
    SvfRecords p;
    if (c.passKey) p.security.m_passKey = KeyBlockBytes(kPassKey);
    p.set("KDATA", "0123456789ABCDEF0123456789ABCDEF");
    p.security.m_encryptCore = c.encryptCore;
    p.security.m_encryptFrom = c.encryptFrom;
    const std::string enable = Section(p.capture([&] { p.enable(c.programKeyFile); }), "enable");
    const int index = static_cast<int>(&c - cases);
    EXPECT_EQ(CountLines(enable, "!UKEY Match"), c.ukeyMatch ? 1 : 0) << index;
    EXPECT_EQ(CountLines(enable, "!Verify DMK"), c.dmkVerify ? 1 : 0) << index;
  }
}

class SvfKeyTest : public SvfTest {};

TEST_F(SvfKeyTest, PassKeyByteZeroFirstAndDieDropsTheStatusCheck) {
  svf.security.m_passKey = KeyBlockBytes(kPassKey);
  const std::string match = std::string("!UKEY Match\nSIR 8 TDI (92);\nSDR 128 TDI (") + kPassKeyText +
                            ");\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-3 SEC;\n";
  EXPECT_EQ(Capture([&] { svf.matchUkey(); }), match + kUkeyStatus);
  EXPECT_EQ(Capture([&] { svf.writeUkey(); }),
            std::string("SIR 8 TDI (8B);\nSDR 128 TDI (") + kPassKeyText + ");\nRUNTEST IDLE 3 TCK;\n" + Wait("4E-3"));
  DefSetVariable("DIE", "KQ3T3F8");
  DefSetOption("VERIFICATION", true);  // the die alone decides here
  EXPECT_EQ(Capture([&] { svf.matchUkey(); }), match);
}

TEST_F(SvfKeyTest, DesignKeyByteFifteenFirstAndKdataVerbatim) {
  svf.security.m_aesKeys.push_back(DesignKey());
  svf.set("KDATA", "FEDCBA98765432100123456789ABCDEF");
  EXPECT_EQ(Capture([&] { svf.writeDmk(); }),
            std::string("SIR 8 TDI (91);\nSDR 128 TDI (") + kDesignKeyText + ");\nRUNTEST IDLE 3 TCK;\n" + Wait("4E-3"));
  EXPECT_EQ(Capture([&] { svf.matchDmk(); }),
            std::string(kInitAes) +
                "!Verify DMK\nSIR 8 TDI (0A);\nSDR 128 TDI (FEDCBA98765432100123456789ABCDEF);\nRUNTEST IDLE 3 TCK;\n"
                "RUNTEST IDLE 1E-3 SEC;\nSDR 128 TDI (00000000000000000000000000000000)\n"
                "         TDO (80000000000000000000000000000000)\n"
                "         MASK (80000000000000000000000000000000);\n");
}

TEST_F(SvfKeyTest, AbsentKeysWriteNothing) {
  svf.set("KDATA_1", "FEDCBA98765432100123456789ABCDEF");  // only "KDATA" itself counts
  EXPECT_EQ(Capture([&] {
              svf.writeUkey();
              svf.matchUkey();
              svf.writeDmk();
              svf.matchDmk();
            }),
            "");
}

TEST_F(SvfKeyTest, ShortDesignKeyReadsZeroForMissingBytes) {
  gadroBitBuffer key;
  key.AppendByteLsbFirst(0x5A);
  svf.security.m_aesKeys.push_back(key);
  EXPECT_EQ(CountLines(Capture([&] { svf.writeDmk(); }), "SDR 128 TDI (0000000000000000000000000000005A);"), 1);
}

class SvfProgramSecTest : public SvfTest {};

TEST_F(SvfProgramSecTest, WithoutPassKeyOnlyTheFrame) {
  svf.security.m_aesKeys.push_back(DesignKey());
  EXPECT_EQ(Capture([&] { svf.programSec(); }),
            "! ZLV_TE_TAG program_sec\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG halt\n\n");
}

TEST_F(SvfProgramSecTest, WithPassKeyWritesKeysThenLock) {
  svf.security.m_passKey = KeyBlockBytes(kPassKey);
  svf.security.m_aesKeys.push_back(DesignKey());
  svf.set("KDATA", "FEDCBA98765432100123456789ABCDEF");
  svf.set("usercode", "12345678");
  svf.set("ULOCK", "#000000000000");
  const std::vector<std::string> lines = SvfLines(Capture([&] { svf.programSec(); }));
  std::vector<std::string> instructions;
  for (const std::string& line : lines)
    if (line.rfind("SIR 8 TDI (", 0) == 0 && line != "SIR 8 TDI (84);" && line != "SIR 8 TDI (DD);")
      instructions.push_back(line);
  EXPECT_EQ(instructions, (std::vector<std::string>{"SIR 8 TDI (8B);", "SIR 8 TDI (92);", "SIR 8 TDI (91);",
                                                     "SIR 8 TDI (0A);", "SIR 8 TDI (A3);"}));

  DefSetVariable("DIE", "KQ3T3F8");  // skip-verify: no DMK verification
  EXPECT_EQ(CountLines(Capture([&] { svf.programSec(); }), "!Verify DMK"), 0);
}

// A single-key device derives its key itself: the key never goes into the file, yet the device's
// key is still checked against the check block.
TEST_F(SvfProgramSecTest, SingleKeyDeviceWritesNoDesignKey) {
  DefSetOption("CORE_INSTANTIATION", true);
  DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
  svf.security.m_passKey = KeyBlockBytes(kPassKey);
  svf.security.m_aesKeys.push_back(DesignKey());
  svf.set("KDATA", "FEDCBA98765432100123456789ABCDEF");
  const std::string section = Capture([&] { svf.programSec(); });
  EXPECT_EQ(CountLines(section, "SIR 8 TDI (91);"), 0) << section;
  EXPECT_EQ(section.find(kDesignKeyText), std::string::npos) << section;
  EXPECT_EQ(CountLines(section, "!Verify DMK"), 1) << section;
  EXPECT_EQ(Capture([&] { svf.writeDmk(); }), "");
}

}  // namespace
