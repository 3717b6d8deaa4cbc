// Damaged devices and a damaged STAPL file, played in process: each action must fail with the exit
// code the algorithm template declares for the step that meets the damage.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ReadWholeFile.h"
#include "StaplSession.h"
#include "X25Crc.h"

namespace {

using namespace devicetest;
using namespace devicetest::exitcode;

class StaplFault : public DeviceSession {
 protected:
  // Generates the design; the path of its file-th STAPL file (1-based).
  OutputFile File(const std::string& design, std::size_t file) {
    m_job = Job(design);
    const std::vector<OutputFile> files = Generate(design, m_job);
    EXPECT_LE(file, files.size());
    return files.at(file - 1);
  }

  // A fresh device after PROGRAM, PROGRAM_FROM_1 and PROGRAM_NVM where the file has them.
  InProcessDevice Programmed(const stapl::Program& program) const {
    InProcessDevice device(DeviceConfigOf(FreshDevice(m_job)));
    const std::vector<std::string> names = ActionNames(program);
    for (const char* action : {"PROGRAM", "PROGRAM_FROM_1", "PROGRAM_NVM"}) {
      if (std::find(names.begin(), names.end(), action) == names.end()) continue;
      const stapl::PlayResult result = device.Play(program, action);
      EXPECT_TRUE(!result.faulted && result.exitCode == 0) << action << ": " << Describe(result);
    }
    return device;
  }

  expected::Job m_job;
};

enum class Damage {
  StoredRowBit,         // one bit of a programmed row flipped in the cells
  StoredNvmByte,        // one byte of the first programmed NVM page changed
  StoredFromPage,       // one bit of FROM page 1 flipped
  EncryptedFromBlock,   // one bit of the file's first encrypted FROM block flipped, the CRC made good
  RowProgramFails,      // the device's program of row 5 fails
};

struct FaultCase {
  const char* name;
  const char* design;
  std::size_t file;
  Damage damage;
  const char* action;
  int exitCode;
  const char* check;  // the device's failed check that must be recorded; empty: the player compares
};

const FaultCase kFaults[] = {
    {"WrongRowBit", "small", 1, Damage::StoredRowBit, "VERIFY", kVerify, "array verify"},
    // The NVM design on an unsecured device: both modules plain, so VERIFY reads them back.
    {"WrongNvmByte", "nvm_unsecured", 1, Damage::StoredNvmByte, "VERIFY", kVerify, ""},
    // The second file of the FROM design writes its single image in PROGRAM and checks it in VERIFY.
    {"WrongFromPage", "from", 2, Damage::StoredFromPage, "VERIFY", kVerify, ""},
    {"CorruptedEncryptedFromBlock", "from_encrypted", 1, Damage::EncryptedFromBlock, "PROGRAM_FROM_1", kProgram,
     "from decrypt"},
    {"FailedRowProgram", "small", 1, Damage::RowProgramFails, "PROGRAM", kProgram, "array program"},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Flips bit `bit` (0: the rightmost hexadecimal digit's lowest bit) of the hexadecimal initialiser
// of the first array whose name starts with `array` in data block `block`, and writes the CRC
// statement anew; false when either is absent.
bool FlipInitialiserBit(const fs::path& file, const std::string& block, const std::string& array, unsigned bit) {
  std::string text = ReadWholeFile(file);
  const std::size_t blockAt = text.find("DATA " + block + ";");
  const std::size_t blockEnd = blockAt == std::string::npos ? blockAt : text.find("ENDDATA;", blockAt);
  std::size_t arrayAt = blockEnd == std::string::npos ? blockEnd : text.find("BOOLEAN " + array, blockAt);
  if (arrayAt > blockEnd) arrayAt = std::string::npos;
  const std::size_t hexAt = arrayAt == std::string::npos ? arrayAt : text.find("= $", arrayAt);
  const std::size_t end = hexAt == std::string::npos ? hexAt : text.find(';', hexAt);
  if (end == std::string::npos) return false;
  std::size_t digit = end;
  for (unsigned skip = bit / 4 + 1; skip > 0 && digit > hexAt + 3;) {
    --digit;
    if (std::isxdigit(static_cast<unsigned char>(text[digit]))) --skip;
  }
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[digit])));
  const int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10;
  text[digit] = "0123456789ABCDEF"[value ^ (1 << (bit % 4))];

  const std::size_t crcAt = text.rfind("\nCRC ");
  if (crcAt == std::string::npos) return false;
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", X25Crc(text.substr(0, crcAt + 1)));
  text.replace(crcAt + 5, 4, crc);
  std::ofstream(file, std::ios::binary) << text;
  return true;
}

class StaplDamageOnDevice : public StaplFault, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StaplDamageOnDevice, FailsWithTheTemplatesExitCode) {
  const FaultCase& c = GetParam();
  const OutputFile file = File(c.design, c.file);
  if (c.damage == Damage::EncryptedFromBlock) {
    // Bit 127: the top bit of the first block, which lands in the page's tag block.
    ASSERT_TRUE(FlipInitialiserBit(file.stapl, "FROM_DATA_1", "FROM_IMAGE", 127)) << file.stapl;
    ASSERT_TRUE(CrcStatementMatches(ReadWholeFile(file.stapl)));
  }
  const auto program = LoadStapl(file.stapl);
  ASSERT_TRUE(program != nullptr);

  simdevice::DeviceConfig config = DeviceConfigOf(FreshDevice(m_job));
  if (c.damage == Damage::RowProgramFails) config.failingRow = 5;
  const bool stored = c.damage == Damage::StoredRowBit || c.damage == Damage::StoredNvmByte ||
                      c.damage == Damage::StoredFromPage;
  InProcessDevice device = stored ? Programmed(*program) : InProcessDevice(config);
  simdevice::DeviceState& memories = device.Memories();
  switch (c.damage) {
    case Damage::StoredRowBit: {
      ASSERT_TRUE(memories.arrayRows.count(5));
      memories.arrayRows.at(5).bits.Flip(10);
      break;
    }
    case Damage::StoredNvmByte:
      ASSERT_FALSE(memories.nvmPages.empty());
      memories.nvmPages.begin()->second.data[3] ^= 0x10;
      break;
    case Damage::StoredFromPage:
      memories.fromPages[1].SetBit(5, !memories.fromPages[1].Bit(5));
      break;
    case Damage::EncryptedFromBlock:
    case Damage::RowProgramFails:
      break;
  }
  const std::size_t checksBefore = device.FailedCheckCount();

  const stapl::PlayResult result = device.Play(*program, c.action);
  EXPECT_FALSE(result.faulted) << Describe(result);
  EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
  if (std::string(c.check).empty()) return;
  const json::Value state = device.State();
  const json::Value& checks = state["failed_checks"];
  ASSERT_GT(checks.items.size(), checksBefore) << "the device recorded no failed check";
  EXPECT_EQ(checks.items[checksBefore]["check"].text, c.check);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaplDamageOnDevice, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A device whose IDCODE differs from the file's in a bit that IDMASK selects: every action that
// checks it stops with EC_IDCODE before the device enters programming mode; the actions that only
// read or print run. A difference in the revision bits (outside IDMASK) is no fault.
struct IdcodeRow {
  const char* action;
  int exitCode;
};

const IdcodeRow kIdcodeRows[] = {
    {"PROGRAM", kIdcode},        {"VERIFY", kIdcode},         {"ERASE", kIdcode},
    {"DEVICE_INFO", kIdcode},    {"ENC_DATA_AUTHENTICATION", kIdcode},
    {"ENC_DATA_AUTHENTICATION_1", kIdcode}, {"ENC_DATA_AUTHENTICATION_2", kIdcode}, {"ENC_DATA_AUTHENTICATION_3", kIdcode},
    {"PROGRAM_FROM_1", kIdcode}, {"PROGRAM_FROM_2", kIdcode}, {"PROGRAM_FROM_3", kIdcode},
    {"CLEAR_FROM", kIdcode},     {"PROGRAM_NVM", kIdcode},    {"PROGRAM_SECURITY", kIdcode},
    {"READ_IDCODE", 0},          {"CHECK_PACKAGE", 0},        {"SAMPLE_BSR", 0},
};

class StaplWrongIdcode : public StaplFault, public ::testing::WithParamInterface<const char*> {};

TEST_P(StaplWrongIdcode, StopsEveryActionThatChecksIt) {
  const OutputFile file = File(GetParam(), 1);
  const auto program = LoadStapl(file.stapl);
  ASSERT_TRUE(program != nullptr);
  for (const std::string& action : ActionNames(*program)) {
    SCOPED_TRACE(action);
    const IdcodeRow* row = nullptr;
    for (const IdcodeRow& r : kIdcodeRows)
      if (action == r.action) row = &r;
    ASSERT_NE(row, nullptr) << "no row for action " << action;
    simdevice::DeviceConfig config = DeviceConfigOf(FreshDevice(m_job));
    config.idcode ^= 0x10;
    InProcessDevice device(config);
    const stapl::PlayResult result = device.Play(*program, action);
    EXPECT_FALSE(result.faulted) << Describe(result);
    EXPECT_EQ(result.exitCode, row->exitCode) << Describe(result);
    EXPECT_FALSE(device.State()["programming_mode_entered"].boolean);
  }
  simdevice::DeviceConfig config = DeviceConfigOf(FreshDevice(m_job));
  config.idcode ^= 0x10000000;
  InProcessDevice revision(config);
  const stapl::PlayResult result = revision.Play(*program, "PROGRAM");
  EXPECT_TRUE(!result.faulted && result.exitCode == 0) << "another revision: " << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Designs, StaplWrongIdcode,
                         ::testing::Values("small", "from_encrypted", "nvm", "security_setting", "verify_only"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
#endif  // GADRO_STAPLPLAY
