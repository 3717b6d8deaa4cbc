/*
 * Checks the values placed in a generator's parameter store before a template is written: the
 * design checksum, the packed design name, the header parameters and the exit codes. SetUpHeader
 * passes the fixture's device info, template state and array data to gadroSetupHeaderParameters,
 * so a test fills those and the definitions first, then calls it, then reads the store.
 * Definitions and SOURCE_DATE_EPOCH outlive a single test, which is why they are cleared before
 * and after each one. The checksum is also compared with a slow bit-by-bit division kept in the
 * tests.
 */
#include <cstdlib>
#include <random>
#include <vector>

#include "TemplateTestSupport.h"
#include "device/DeviceProfile.h"
#include "template/HeaderParameters.h"
#include "template/HeaderValues.h"
#include "template/TemplateState.h"

using namespace template_test;

namespace {

class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    unsetenv("SOURCE_DATE_EPOCH");
    info.m_programName = "Gadro";
    info.m_programVersion = "8.4";
    info.m_inDeviceName = "ORV250";
    info.m_inPackageName = "fg256";
    info.m_designName = "abc";
    templates.m_staplStandard = "JESD71";
  }
  void TearDown() override {
    DefResetAll();
    unsetenv("SOURCE_DATE_EPOCH");
  }

  // The header of the device into the generator's store, whose checksum the generator then gives.
  // The profile is read from the configuration as a run reads it.
  bool SetUpHeader() {
    // The definitions are read at this moment through gadroReadDeviceProfile, so a DefSetVariable
    // made after this call has no effect on the header.
    return gadroSetupHeaderParameters(&Store(generator), info, gadroReadDeviceProfile(), templates, arrayData);
  }

  std::string dir = ScratchDir();
  GadroDeviceInfo info;
  gadroTemplateState templates;
  gadroBitBuffer arrayData;
  GadroGenerator generator;
};

// A missing name gives a marker instead of an empty string, so a test can tell an entry that was
// not stored from one stored empty.
std::string TextIn(const ParameterMap& store, const std::string& name) {
  const auto found = store.find(name);
  return found == store.end() ? "<absent>" : found->second.m_text;
}

}  // namespace

TEST_F(Header, DesignChecksumIsThePlainRemainderOfTheArrayData) {
  // The last byte is the most significant. For 01 02 03 the dividend is 0x030201: the top 03
  // reduces to 0x3063 (0x1021 xor 0x2042), and xor with the low 0x0201 gives 0x3262. No bytes
  // leave a remainder of 0.
  const struct {
    std::vector<unsigned char> bytes;
    uint16_t checksum;
  } cases[] = {{{}, 0x0000}, {{0x01, 0x02, 0x03}, 0x3262}, {{0x01}, 0x0001}, {{0x00, 0x00, 0x01}, 0x1021}};
  for (const auto& c : cases) {
    EXPECT_EQ(gadroDesignChecksum(Bits(c.bytes, static_cast<uint32_t>(c.bytes.size() * 8))), c.checksum)
        << c.bytes.size();
  }
}

// The remainder by bits, one division step per bit: the bytes from the last to the first, each
// byte's bits from the most significant.
uint16_t RemainderByBits(const std::vector<unsigned char>& bytes) {
  uint32_t reg = 0;
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
    for (int bit = 7; bit >= 0; --bit) {
      // The register starts at zero and no zero bits are appended after the data, so this is the
      // bare remainder: the single byte 01 stays 0x0001. A bit that reaches position 16 is removed
      // at once by the 17-bit divisor, which keeps the register within 16 bits.
      reg = (reg << 1) | ((*byte >> bit) & 1u);
      if (reg & 0x10000) reg ^= 0x11021;
    }
  }
  return static_cast<uint16_t>(reg);
}

// Lengths around the steps of four bytes, and a large array, against the division bit by bit.
TEST_F(Header, DesignChecksumMatchesTheDivisionBitByBit) {
  // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
  std::mt19937 random(28);
  for (size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7}, size_t{8}, size_t{9},
                        size_t{63}, size_t{64}, size_t{65}, size_t{300001}}) {
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    EXPECT_EQ(gadroDesignChecksum(Bits(bytes, static_cast<uint32_t>(length * 8))), RemainderByBits(bytes)) << length;
  }
  // With all bits set, 1001 bytes also leave one byte over after the steps of four.
  const std::vector<unsigned char> ones(1001, 0xFF);
  EXPECT_EQ(gadroDesignChecksum(Bits(ones, 1001 * 8)), RemainderByBits(ones));
}

TEST_F(Header, Ch7DesignName) {
  // The result is 18 hex digits, or 72 bits, whatever the length of the name; ten characters of
  // seven bits take 70 of them.
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"abc", "01020408102050D1E3"},
      {"", "010204081020408102"},
      {"abcdefghij", "21A3C64E9B3E62E5AB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gadroCh7DesignName(c.name), c.text) << c.name;
  }
  // Characters after the tenth are ignored, and only the low seven bits of each count: 0xE1
  // without its top bit is 0x61, the letter a.
  EXPECT_EQ(gadroCh7DesignName("abcdefghijkl"), gadroCh7DesignName("abcdefghij"));
  EXPECT_EQ(gadroCh7DesignName("\xE1"), gadroCh7DesignName("a"));
}

TEST_F(Header, ParametersWithoutConfiguration) {
  info.m_usercode = "";
  arrayData = Bits({0x01, 0x02, 0x03}, 24);
  setenv("SOURCE_DATE_EPOCH", "86400", 1);  // 1970-01-02 UTC
  ASSERT_TRUE(SetUpHeader());
  // With no definitions set, the package name comes unchanged from the device info, an empty user
  // code becomes eight zeros, and grades and frequency take fixed defaults. The two checksum
  // entries are one value in two notations: 0x3262 is 12898.
  const std::pair<const char*, const char*> expected[] = {
      {"ProgramName", "Gadro 8.4"},
      {"DeviceName", "ORV250"},
      {"DesignPackageType", "0"},
      {"DevicePackage", "fg256"},
      {"StaplVersion", "JESD71"},
      {"Date", "1970/01/02"},
      {"DesignName", "abc"},
      {"ch7DesignName", "01020408102050D1E3"},
      {"SaveDataName", "FRomStream"},
      {"usercode", "00000000"},
      {"hexChecksum", "3262"},
      {"intChecksum", "12898"},
      {"Frequency", "4"},
      {"SpeedGrade", "STD"},
      {"TemperatureGrade", "COM"},
      {"DefVarPrgBsrSetIo", "Z"},
  };
  for (const auto& [name, text] : expected) EXPECT_EQ(Text(generator, name), text) << name;
  EXPECT_STREQ(generator.GetDesignChecksum(), "3262");
}

TEST_F(Header, ParametersFromConfiguration) {
  info.m_usercode = "CAFE0001";
  // DIE_EXT replaces the device name as it stands, while DevicePackage joins it to PACKAGE in
  // capitals. The array data stays empty here, which is why the checksum is 0000.
  DefSetVariable("DIE_EXT", "orv250t");
  DefSetVariable("PACKAGE", "fg484");
  DefSetVariable("SPEED", "-1");
  DefSetVariable("TEMPR", "IND");
  DefSetVariable("PRG_BSR_SET_IO", "SAMPLE");
  ASSERT_TRUE(SetUpHeader());
  EXPECT_EQ(Text(generator, "DeviceName"), "orv250t");
  EXPECT_EQ(Text(generator, "DevicePackage"), "ORV250T-FG484");
  EXPECT_EQ(Text(generator, "DesignPackageType"),
            std::to_string(GadroDeviceInfo::GetK5ExtPackageEnum("fg484")));
  EXPECT_EQ(Text(generator, "usercode"), "CAFE0001");
  EXPECT_EQ(Text(generator, "SpeedGrade"), "-1");
  EXPECT_EQ(Text(generator, "TemperatureGrade"), "IND");
  EXPECT_EQ(Text(generator, "DefVarPrgBsrSetIo"), "SAMPLE");
  EXPECT_EQ(Text(generator, "hexChecksum"), "0000");
}

// A template declares the user code as a 32-bit array initialised from this text: a short code
// must keep its full length.
TEST_F(Header, ShortUsercodeGetsItsLeadingZeros) {
  info.m_usercode = "C0DE";
  ASSERT_TRUE(SetUpHeader());
  EXPECT_EQ(Text(generator, "usercode"), "0000C0DE");
}

TEST_F(Header, PackageWithoutDieExtUsesTheDeviceName) {
  DefSetVariable("PACKAGE", "fg484");
  ASSERT_TRUE(SetUpHeader());
  EXPECT_EQ(Text(generator, "DevicePackage"), "ORV250-FG484");
}

// The result is a null pointer, not an empty string, until a header has been set up, so a caller
// must test it before use.
TEST_F(Header, NoChecksumBeforeAnyGeneration) { EXPECT_EQ(generator.GetDesignChecksum(), nullptr); }

TEST_F(Header, ExitCodes) {
  // Names, values and messages are matched by position, so their counts must agree. Two names, two
  // values and three messages fail, and neither name is stored. A template with no exit codes
  // succeeds. Names are trimmed, and a value such as six is stored without being read as a number.
  const struct {
    const char* body;
    bool ok;
    std::vector<std::pair<std::string, std::string>> stored;
  } cases[] = {
      {"<ecName>PASS</ecName><ecValue>0</ecValue><ecMessage>ok</ecMessage>"
       "<ecName> FAIL </ecName><ecValue>six</ecValue><ecMessage>a<b>c</b></ecMessage>",
       true,
       {{"PASS", "0"}, {"FAIL", "six"}}},
      {"<ecName>A</ecName><ecName>B</ecName><ecValue>1</ecValue><ecValue>2</ecValue>"
       "<ecMessage>x</ecMessage><ecMessage>y</ecMessage><ecMessage>z</ecMessage>",
       false,
       {{"A", "<absent>"}, {"B", "<absent>"}}},
      {"", true, {}},
  };
  for (const auto& c : cases) {
    ParameterMap store;
    auto document = ParseText(dir, std::string("<t>") + c.body + "</t>");
    EXPECT_EQ(gadroGetExitCodeFromTemplate(*document, &store), c.ok) << c.body;
    for (const auto& [name, value] : c.stored) EXPECT_EQ(TextIn(store, name), value) << c.body;
  }
}
