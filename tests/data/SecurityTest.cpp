#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/SingleKey.h"

using namespace datatest;

namespace {

const char* const kAbsent = "<absent>";

std::string HexOf(const Block& block) {
  std::string text;
  char digits[3];
  for (unsigned char byte : block) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

enum class Pass { None, AllFF, Mixed00FF, Keyed };

struct SecurityCase {
  const char* what;
  bool setting;
  Pass pass;
  int keys;
  bool singleKey;
  uint32_t lockId;
  const char* family;
  std::map<std::string, std::string> expected;
};

Block OtherKey() {
  Block key = SampleKey();
  key[15] ^= 0x5A;
  return key;
}

std::vector<SecurityCase> Cases() {
  const std::string dmk = HexOf(SampleKey());
  const std::string kdata = HexOf(AesEncrypt(SampleKey(), Block{}));
  const std::string kdata2 = HexOf(AesEncrypt(OtherKey(), Block{}));
  return {
      {"nothing requested", false, Pass::None, 0, false, 0, nullptr,
       {{"InitCheckSecurity", "0"}, {"InitProgSecurity", "0"}, {"InitProgEncKey", "0"}, {"Security", "Disable"},
        {"ULOCK", "#000000000000"}, {"UKEY", kAbsent}, {"DMK", kAbsent}, {"KDATA", kAbsent}}},
      {"permanent lock, all FF", true, Pass::AllFF, 0, false, 0, nullptr,
       {{"InitCheckSecurity", "0"}, {"InitProgSecurity", "1"}, {"InitProgEncKey", kAbsent},
        {"Security", "PERMLOCK "}, {"UKEY", std::string(32, 'F')}}},
      {"permanent lock, 00 and FF", true, Pass::Mixed00FF, 0, false, 0, nullptr,
       {{"InitCheckSecurity", "0"}, {"Security", "PERMLOCK "}}},
      {"keyed lock", true, Pass::Keyed, 0, false, 0, nullptr,
       {{"InitCheckSecurity", "1"}, {"InitProgSecurity", "1"}, {"Security", "KEYED "},
        {"UKEY", "00FF0A1B2C3D4E5F6A7B8C9DAEBFC0D1"}}},
      {"pass key without the setting", false, Pass::Keyed, 0, false, 0, nullptr,
       {{"InitCheckSecurity", "1"}, {"InitProgSecurity", "0"}, {"Security", "Disable"}}},
      {"one key, everything encrypted", false, Pass::None, 1, false, 0, nullptr,
       {{"Security", "ENCRYPT FROM CORE NVM_3 "}, {"InitProgEncKey", "0"}, {"DMK", dmk}, {"KDATA", kdata},
        {"DMK_1", kAbsent}}},
      {"two keys are numbered", true, Pass::Keyed, 2, false, 0, nullptr,
       {{"Security", "KEYED ENCRYPT FROM CORE "}, {"DMK_1", dmk}, {"KDATA_1", kdata},
        {"DMK_2", HexOf(OtherKey())}, {"KDATA_2", kdata2}, {"DMK", kAbsent}, {"KDATA", kAbsent}}},
      {"single-key device writes no DMK", false, Pass::None, 1, true, 0, nullptr,
       {{"Security", "ENCRYPT FROM CORE NVM_3 NVM_5 "}, {"DMK", kAbsent}, {"KDATA", kdata}}},
      {"twelve lock bits", false, Pass::None, 0, false, 0x1805, "OTHER", {{"ULOCK", "#100000000101"}}},
      {"twenty-four lock bits", false, Pass::None, 0, false, 0x801805, "KORVAS",
       {{"ULOCK", "#100000000001100000000101"}}},
  };
}

TEST(SecurityParameters, TableOfCases) {
  for (const SecurityCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    HostScope host;
    if (c.family) DefSetVariable("FAM_MKT", c.family);
    DefSetOption("CORE_INSTANTIATION", c.singleKey);
    DefSetOption("SINGLE_KEY_ARM_DEVICE", c.singleKey);
    DataRun probe;
    probe.profile = gadroReadDeviceProfile();
    probe.security.m_programSecuritySetting = c.setting;
    probe.security.m_lockId = c.lockId;
    const unsigned char patterns[4][16] = {
        {},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00},
        {0x00, 0xFF, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x6A, 0x7B, 0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1},
    };
    if (c.pass != Pass::None) probe.security.m_passKey = KeyBlockBytes(patterns[static_cast<int>(c.pass)]);
    if (c.keys >= 1) probe.security.m_aesKeys.push_back(KeyBuffer(SampleKey()));
    if (c.keys >= 2) probe.security.m_aesKeys.push_back(KeyBuffer(OtherKey()));
    probe.security.m_encryptFrom = probe.security.m_encryptCore = c.keys > 0;

    // Instance of module 3 encrypted on a secured device; module 5 only by the single-key rule.
    GadroParameterData record;
    record.m_nvmFeatures.emplace_back(true, "a.nvm", "a", 3);
    record.m_nvmFeatures.emplace_back(false, "b.nvm", "b", 5);
    probe.security.m_programSecuredDev = !c.setting;

    ASSERT_TRUE(probe.setSecurityParameter(record));
    for (const auto& [name, value] : c.expected) EXPECT_EQ(probe.param(name), value) << name;
    EXPECT_EQ(probe.security.m_aesKey.get(), nullptr);
  }
}

TEST(SecurityParameters, SettingWithoutPassKeyIsRefused) {
  HostScope host;
  DataRun probe;
  probe.security.m_programSecuritySetting = true;
  EXPECT_FALSE(probe.setSecurityParameter(GadroParameterData()));
  EXPECT_NE(host.messages().find("requires a pass key"), std::string::npos) << host.messages();
  EXPECT_EQ(probe.param("InitProgSecurity"), kAbsent);
}

// Reference multiply-with-carry pair for the key generator.
struct Mwc {
  uint32_t a, b, z, w;
  Block Next() {
    Block out{};
    for (int r = 0; r < 4; ++r) {
      z = a * (z & 0xFFFF) + (z >> 16);
      w = b * (w & 0xFFFF) + (w >> 16);
      const uint32_t word = (z << 16) | (w & 0xFFFF);
      for (int k = 0; k < 4; ++k) out[4 * r + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    return out;
  }
};

Block Generate(uint32_t seed1, uint32_t seed2) {
  Block out{};
  GenerateKeyBytes(seed1, seed2, out.data());
  return out;
}

TEST(KeyGenerator, ContinuesItsStateAndTakesNonZeroSeeds) {
  HostScope host;
  gadroResetKeyGenerator();
  Mwc reference{36969, 18000, 362436069, 521288629};
  EXPECT_EQ(Generate(0, 0), reference.Next());
  EXPECT_EQ(Generate(0, 0), reference.Next());  // a zero seed continues, it does not restart
  reference.z = 0xDEADBEEF;
  EXPECT_EQ(Generate(0xDEADBEEF, 0), reference.Next());
  reference.z = 7;
  reference.w = 0x80000001;
  EXPECT_EQ(Generate(7, 0x80000001), reference.Next());
  EXPECT_EQ(host.messages(), "");
}

TEST(KeyGenerator, ConstantsComeFromTheSettingsWhenFirstUsed) {
  HostScope host;
  DefSetVariable("SINGLE_KEY_MWC_MULTIPLIERS", "18030 30903");
  DefSetVariable("SINGLE_KEY_MWC_STATES", " 4294967295\t12345 ");
  gadroResetKeyGenerator();
  Mwc reference{18030, 30903, 4294967295U, 12345};
  EXPECT_EQ(Generate(0, 0), reference.Next());
  DefSetVariable("SINGLE_KEY_MWC_MULTIPLIERS", "1 1");  // read once: later changes do not apply
  EXPECT_EQ(Generate(0, 0), reference.Next());

  // A setting that does not hold two numbers: a message, and the family defaults.
  DefSetVariable("SINGLE_KEY_MWC_MULTIPLIERS", "36969");
  DefSetVariable("SINGLE_KEY_MWC_STATES", "1 2 3");
  gadroResetKeyGenerator();
  Mwc fallback{36969, 18000, 362436069, 521288629};
  EXPECT_EQ(Generate(0, 0), fallback.Next());
  EXPECT_NE(host.messages().find("SINGLE_KEY_MWC_MULTIPLIERS"), std::string::npos) << host.messages();
  EXPECT_NE(host.messages().find("SINGLE_KEY_MWC_STATES"), std::string::npos) << host.messages();
  gadroResetKeyGenerator();
}

TEST(KeyGenerator, SingleKeyFoldsTheFourSeedWords) {
  HostScope host;
  gadroResetKeyGenerator();
  Block built{};
  BuildSingleKey(0x11110000, 0x0000FFFF, -1, 0x0F0F0F0F, built.data());
  gadroResetKeyGenerator();
  EXPECT_EQ(built, Generate(0x1111FFFF, 0xF0F0F0F0));
  gadroResetKeyGenerator();
}

}  // namespace
