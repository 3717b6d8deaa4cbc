// The sample designs' SVF files played by OpenOCD (remote_bitbang) into the simulated device: the
// program file, then the verify file, in one session on a fresh device; the device must then hold
// what the design's inputs say. Edited copies of the files must make the player and the device fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceSession.h"
#include "ReadWholeFile.h"

namespace {

using namespace devicetest;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SampleOnDevice : public DeviceSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleOnDevice, ProgramAndVerifyFilesLeaveTheDesignOnTheDevice) {
  const std::string design = GetParam();
  const expected::Job job = Job(design);
  const std::vector<OutputFile> files = Generate(design, job);
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("output file " + std::to_string(f + 1) + " of " + std::to_string(files.size()));
    for (const fs::path& svf : files[f].svf) ASSERT_TRUE(fs::exists(svf)) << svf;
    const SimSession s = Play(job, files[f].svf, "file" + std::to_string(f + 1));
    ASSERT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
    EXPECT_EQ(s.deviceExit, 0) << SessionLogs(s);
    EXPECT_EQ(Count(s.playerLog, "svf file programmed successfully"), files[f].svf.size()) << SessionLogs(s);
    EXPECT_EQ(Count(s.playerLog, "tdo check error"), 0u) << SessionLogs(s);
    EXPECT_EQ(Differences(s.state, expected::Derive(job, kBundle, files[f].firstImage)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, SampleOnDevice,
                         ::testing::Values("small", "from", "from_encrypted", "nvm", "nvm_unsecured", "nvm_empty", "secured",
                                           "security_setting", "kq3t3f8"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An edit of a generated program file: the statement after the first line that starts with
// marker (within the section tagged section) gets one bit of its TDI value flipped.
struct BrokenFile {
  const char* name;
  const char* design;
  const char* section;
  const char* marker;
  bool topBit;        // flip the value's most significant bit instead of its lowest
  const char* check;  // the device's check that must catch the edit first
};

const BrokenFile kBrokenFiles[] = {
    {"FlippedArrayRowBit", "small", "! ZLV_TE_TAG program_array", "SIR 8 TDI (89);", false, "array verify"},
    {"WrongKdata", "secured", "! ZLV_TE_TAG program_sec", "SIR 8 TDI (0A);", false, "dmk verify"},
    // A changed first block spoils the page's tag block, which the device checks before programming.
    {"CorruptedEncryptedFromBlock", "from_encrypted", "! ZLV_TE_TAG enc_program_from", "SIR 8 TDI (A5);", true,
     "from decrypt"},
    // Its lowest bit lands in the tag's page number: the device programs the neighbouring page, and
    // only the verify section can tell.
    {"EncryptedFromBlockNamingAnotherPage", "from_encrypted", "! ZLV_TE_TAG enc_program_from", "SIR 8 TDI (A5);",
     false, "from verify"},
};

// Flips bit 0 (or the top bit) of the TDI value in the first statement after marker in section;
// false when absent.
bool FlipTdiBit(const fs::path& file, const std::string& section, const std::string& marker, bool topBit) {
  std::string text = ReadWholeFile(file);
  const std::size_t sectionAt = text.find(section + "\n");
  if (sectionAt == std::string::npos) return false;
  const std::size_t markerAt = text.find(marker + "\n", sectionAt);
  if (markerAt == std::string::npos) return false;
  const std::string opening = "TDI (";
  const std::size_t tdi = text.find(opening, markerAt + marker.size());
  const std::size_t close = tdi == std::string::npos ? tdi : text.find(')', tdi);
  if (close == std::string::npos) return false;
  char& digit = topBit ? text[tdi + opening.size()] : text[close - 1];
  const int v = std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : digit - 'A' + 10;
  digit = "0123456789ABCDEF"[v ^ (topBit ? 8 : 1)];
  std::ofstream(file, std::ios::binary) << text;
  return true;
}

class BrokenFileOnDevice : public DeviceSession, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFileOnDevice, MakesThePlayerAndTheDeviceFail) {
  const BrokenFile& c = GetParam();
  const expected::Job job = Job(c.design);
  const std::vector<OutputFile> files = Generate(c.design, job);
  const fs::path program = files.at(0).svf.at(0);
  ASSERT_TRUE(FlipTdiBit(program, c.section, c.marker, c.topBit)) << program;
  const SimSession s = Play(job, {program}, "broken");
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  EXPECT_NE(s.playerExit, 0) << SessionLogs(s);
  EXPECT_EQ(Count(s.playerLog, "svf file programmed successfully"), 0u) << SessionLogs(s);
  ASSERT_FALSE(s.state["failed_checks"].items.empty()) << SessionLogs(s);
  EXPECT_EQ(s.state["failed_checks"].items.front()["check"].text, c.check) << SessionLogs(s);
}

INSTANTIATE_TEST_SUITE_P(Edits, BrokenFileOnDevice, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// The expectations rest on these two derivations: check them on known values.
TEST(ExpectedState, ChecksumAndSevenBitNameFollowTheirDefinitions) {
  // Bytes 01 02 03 (first to last) of the array stream, read from the last bit.
  EXPECT_EQ(expected::DesignChecksum("000000110000001000000001"), 0x3262u);
  EXPECT_EQ(expected::Ch7DesignName("abc"), "01020408102050D1E3");
  EXPECT_EQ(expected::Ch7DesignName(""), "010204081020408102");
  EXPECT_EQ(expected::Ch7DesignName("abcdefghijkl"), expected::Ch7DesignName("abcdefghij"));
}

}  // namespace
