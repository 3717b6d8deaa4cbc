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

#include "ExpectedState.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "SimDevice.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = GADRO_SOURCE_DIR;
const fs::path kBundle = kSource / "examples" / "devicedata";
const fs::path kOut = fs::path(GADRO_BINARY_DIR) / "tests" / "device" / "out";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One STAPL output file of a design with its two SVF files, and the FROM image those files carry.
struct OutputFile {
  std::vector<fs::path> svf;
  std::size_t firstImage = 0;
};

class DeviceSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(GADRO_SIMDEVICE)) << "the simulated device is not built: " << GADRO_SIMDEVICE;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = test;
    for (char& c : folder)
      if (c == '/') c = '_';
    m_scratch = kOut / folder;
    fs::remove_all(m_scratch);
    fs::create_directories(m_scratch);
  }
  // The device's state holds key values: nothing of it stays behind.
  void TearDown() override { fs::remove_all(m_scratch); }

  // A sample design's job; "nvm_unsecured" is the NVM design on an unsecured device (both modules
  // plain, so the files verify them), its job a copy in the scratch folder next to links to the
  // design's files.
  expected::Job Job(const std::string& design) {
    const fs::path designs = kSource / "examples" / "designs";
    if (design != "nvm_unsecured") return expected::ReadJob(designs / design / "job.toml");
    const fs::path folder = m_scratch / "designs" / design;
    fs::create_directories(folder);
    fs::create_directory_symlink(kBundle, m_scratch / "devicedata");
    fs::create_directory_symlink(designs / "keys", m_scratch / "designs" / "keys");
    for (const auto& entry : fs::directory_iterator(designs / "nvm"))
      if (entry.path().filename() != "job.toml") fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::string job = ReadWholeFile(designs / "nvm" / "job.toml");
    const std::string secured = "secured_device = true";
    EXPECT_NE(job.find(secured), std::string::npos);
    job.replace(job.find(secured), secured.size(), "secured_device = false");
    std::ofstream(folder / "job.toml") << job;
    return expected::ReadJob(folder / "job.toml");
  }

  // Generates the design into the scratch folder; its output files in order.
  std::vector<OutputFile> Generate(const std::string& design, const expected::Job& job) {
    const CommandResult run = RunGadro("generate " + Quote(job.file.string()) + " -o " +
                                       Quote((m_scratch / (design + ".stp")).string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::size_t images = expected::FromImages(job.fromMap).size();
    const std::size_t perFile = static_cast<std::size_t>(std::max(job.pagesPerFile, 1));
    const std::size_t fileCount = std::max<std::size_t>(1, (images + perFile - 1) / perFile);
    std::vector<OutputFile> files;
    for (std::size_t f = 0; f < fileCount; ++f) {
      const std::string stapl = fileCount == 1 ? design + ".stp" : design + "_" + std::to_string(f + 1) + ".stp";
      OutputFile out;
      for (const char* suffix : job.securitySetting ? std::vector<const char*>{"E_K", "P_K"}
                                                    : std::vector<const char*>{"EPV", "V"})
        out.svf.push_back(m_scratch / (stapl + "_" + suffix + ".SVF"));
      out.firstImage = f * perFile;
      files.push_back(out);
    }
    return files;
  }

  SimSession Play(const expected::Job& job, const std::vector<fs::path>& svf, const std::string& session) {
    SimDeviceOptions options;
    options.deviceData = job.Ddf(kBundle);
    options.family = job.family;
    if (job.NeedsStoredDmk()) options.dmkFile = job.aesKeyFile;
    const fs::path folder = m_scratch / session;
    fs::create_directories(folder);
    std::vector<fs::path> played;
    for (const fs::path& file : svf) played.push_back(WithShortWaits(file, folder));
    return PlayOnSimDevice(GADRO_SIMDEVICE, options, played, folder);
  }

  // OpenOCD cannot clock remote_bitbang at a set frequency, so it sleeps through each timed wait;
  // the simulated device has no timing, and the erase waits (25 s, 110 s on the early die) would
  // only make the run long. The copy played waits 1 ms there; every other line is unchanged.
  static fs::path WithShortWaits(const fs::path& file, const fs::path& folder) {
    std::istringstream in(ReadWholeFile(file));
    std::string copy;
    for (std::string line; std::getline(in, line);) {
      const std::string head = "RUNTEST IDLE ", tail = " SEC;";
      if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
          std::strtod(line.c_str() + head.size(), nullptr) >= 1.0)
        line = "RUNTEST IDLE 1E-3 SEC;";
      copy += line + "\n";
    }
    const fs::path played = folder / file.filename();
    std::ofstream(played, std::ios::binary) << copy;
    return played;
  }

  fs::path m_scratch;
};

// The differences between the device's state and the expectation, one per line; key values are
// never shown.
std::string Differences(const json::Value& state, const expected::State& want) {
  std::ostringstream d;
  auto text = [](const json::Value& v) { return v.kind == json::Value::Kind::String ? v.text : "(not a text)"; };
  if (text(state["idcode"]) != want.idcode) d << "idcode " << text(state["idcode"]) << ", expected " << want.idcode << "\n";
  if (!state["programming_mode_entered"].boolean) d << "programming mode never entered\n";

  const json::Value& rows = state["array_rows"];
  if (rows.items.size() != want.rows.size())
    d << rows.items.size() << " array rows, expected " << want.rows.size() << "\n";
  for (std::size_t r = 0; r < rows.items.size() && r < want.rows.size(); ++r) {
    const json::Value& row = rows.items[r];
    if (row["address"].AsInteger() != static_cast<long long>(r)) d << "array row " << r << " has address " << row["address"].text << "\n";
    if (row["encrypted"].boolean != want.rowsEncrypted) d << "array row " << r << ": encrypted " << row["encrypted"].boolean << "\n";
    if (text(row["bits"]) != want.rows[r]) d << "array row " << r << " holds other bits\n";
  }
  if (state["rlock"].IsNull()) d << "no RLOCK\n";
  else if (text(state["rlock"]["bits"]) != want.rlock || state["rlock"]["encrypted"].boolean != want.rowsEncrypted)
    d << "RLOCK holds other bits\n";

  for (int page = 0; page < 8; ++page) {
    const std::string got = text(state["from_pages"][std::to_string(page)]);
    if (got != want.fromPages[static_cast<std::size_t>(page)])
      d << "FROM page " << page << " " << got << ", expected " << want.fromPages[static_cast<std::size_t>(page)] << "\n";
  }

  std::vector<const json::Value*> pages;
  for (const json::Value& p : state["nvm_pages"].items) pages.push_back(&p);
  std::sort(pages.begin(), pages.end(),
            [](const json::Value* a, const json::Value* b) { return (*a)["address"].AsInteger() < (*b)["address"].AsInteger(); });
  if (pages.size() != want.nvmPages.size()) d << pages.size() << " NVM pages, expected " << want.nvmPages.size() << "\n";
  for (std::size_t i = 0; i < pages.size() && i < want.nvmPages.size(); ++i) {
    const json::Value& got = *pages[i];
    const expected::NvmPage& w = want.nvmPages[i];
    if (got["address"].AsInteger() != w.address || got["protect"].AsInteger() != w.protect ||
        got["encrypted"].boolean != w.encrypted || text(got["data"]) != w.data)
      d << "NVM page at " << got["address"].text << " (protect " << got["protect"].text << ", encrypted "
        << got["encrypted"].boolean << "), expected the page at " << w.address << " (protect " << w.protect
        << ", encrypted " << w.encrypted << ")" << (text(got["data"]) != w.data ? " with other data" : "") << "\n";
  }

  if (text(state["urow"]) != want.urow) d << "user row " << text(state["urow"]) << ", expected " << want.urow << "\n";
  auto key = [&](const char* name, const std::optional<std::string>& k) {
    const json::Value& v = state[name];
    if (!k) { if (!v.IsNull()) d << name << " is set, expected none\n"; }
    else if (v.IsNull()) d << "no " << name << "\n";
    else if (text(v) != *k) d << name << " holds another key\n";
  };
  key("ukey", want.ukey);
  key("dmk", want.dmk);
  const json::Value& ulock = state["ulock"];
  if (!want.hasUlock) {
    if (!ulock.IsNull()) d << "ULOCK is set, expected none\n";
  } else if (ulock.IsNull()) {
    d << "no ULOCK\n";
  } else if (text(ulock["usercode"]) != want.usercode || text(ulock["lock_bits"]) != want.lockBits) {
    d << "ULOCK " << text(ulock["usercode"]) << " " << text(ulock["lock_bits"]) << ", expected " << want.usercode
      << " " << want.lockBits << "\n";
  }
  for (const json::Value& f : state["failed_checks"].items)
    d << "failed check: " << text(f["check"]) << " (" << text(f["instruction"]) << ", " << text(f["detail"]) << ")\n";
  return d.str();
}

std::string SessionLogs(const SimSession& s) {
  return "\n--- OpenOCD (exit code " + std::to_string(s.openocdExit) + ") ---\n" + s.openocdLog +
         "\n--- device (exit code " + std::to_string(s.deviceExit) + ") ---\n" + s.deviceLog;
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
    EXPECT_EQ(s.openocdExit, 0) << SessionLogs(s);
    EXPECT_EQ(s.deviceExit, 0) << SessionLogs(s);
    EXPECT_EQ(Count(s.openocdLog, "svf file programmed successfully"), files[f].svf.size()) << SessionLogs(s);
    EXPECT_EQ(Count(s.openocdLog, "tdo check error"), 0u) << SessionLogs(s);
    EXPECT_EQ(Differences(s.state, expected::Derive(job, kBundle, files[f].firstImage)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, SampleOnDevice,
                         ::testing::Values("small", "from", "from_encrypted", "nvm", "nvm_unsecured", "secured",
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
    {"WrongKdata", "secured", "! ZLV_TE_TAG program_sec", "SIR 8 TDI(0A);", false, "dmk verify"},
    // A changed first block spoils the page's tag block, which the device checks before programming.
    {"CorruptedEncryptedFromBlock", "from_encrypted", "! ZLV_TE_TAG enc_program_from", "SIR 8 TDI(A5);", true,
     "from decrypt"},
    // Its lowest bit lands in the tag's page number: the device programs the neighbouring page, and
    // only the verify section can tell.
    {"EncryptedFromBlockNamingAnotherPage", "from_encrypted", "! ZLV_TE_TAG enc_program_from", "SIR 8 TDI(A5);",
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
  const std::size_t tdi = text.find("TDI(", markerAt + marker.size());
  const std::size_t close = tdi == std::string::npos ? tdi : text.find(')', tdi);
  if (close == std::string::npos) return false;
  char& digit = topBit ? text[tdi + 4] : text[close - 1];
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
  EXPECT_NE(s.openocdExit, 0) << SessionLogs(s);
  EXPECT_EQ(Count(s.openocdLog, "svf file programmed successfully"), 0u) << SessionLogs(s);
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
