// The sample designs' STAPL files played by our STAPL player into the simulated device in this
// process. Every action of every file runs on a fresh device and on a programmed one, and exits with
// the code the table below says; after PROGRAM the device holds what the design's inputs say, and
// what the design's SVF files leave (OpenOCD playing them into gadro_simdevice).
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SampleStaplFiles.h"
#include "StaplSession.h"

namespace {

using namespace devicetest;
using namespace devicetest::exitcode;


// The exit code of an action on a fresh device (as DeviceSession::FreshDevice sets it up: the
// design key stored where the files use it without writing it) and on the programmed device (after
// PROGRAM, then PROGRAM_FROM_1 and PROGRAM_NVM where the file has them), each from what the action
// must do on a real device.
struct ActionRow {
  const char* file;
  const char* action;
  int fresh;
  int programmed;
  const char* why;  // for every entry other than 0
};

const char* const kNothingStored = "VERIFY on a fresh device: nothing stored, the first compare fails";
const char* const kOtherImageKey =
    "image 2 and 3 are encrypted under the keys of the FROM map's AES section; the device holds the design key "
    "(image 1's), and so does the programmed device, whose FROM holds image 1";

const ActionRow kActions[] = {
    {"arm_m7", "PROGRAM", 0, 0, ""},
    {"arm_m7", "VERIFY", kVerify, 0, kNothingStored},
    {"arm_m7", "ERASE", 0, 0, ""},
    {"arm_m7", "DEVICE_INFO", 0, 0, ""},
    {"arm_m7", "READ_IDCODE", 0, 0, ""},
    {"arm_m7", "CHECK_PACKAGE", 0, 0, ""},
    // The core is encrypted and the design writes no key: the device holds the design key already.
    {"arm_m7", "ENC_DATA_AUTHENTICATION", 0, 0, ""},

    {"from_1", "PROGRAM", 0, 0, ""},
    {"from_1", "VERIFY", kVerify, 0, kNothingStored},
    {"from_1", "ERASE", 0, 0, ""},
    {"from_1", "DEVICE_INFO", 0, 0, ""},
    {"from_1", "READ_IDCODE", 0, 0, ""},
    {"from_1", "CHECK_PACKAGE", 0, 0, ""},
    {"from_1", "PROGRAM_FROM_1", 0, 0, ""},
    {"from_1", "PROGRAM_FROM_2", 0, 0, ""},

    {"from_2", "PROGRAM", 0, 0, ""},
    {"from_2", "VERIFY", kVerify, 0, kNothingStored},
    {"from_2", "ERASE", 0, 0, ""},
    {"from_2", "DEVICE_INFO", 0, 0, ""},
    {"from_2", "READ_IDCODE", 0, 0, ""},
    {"from_2", "CHECK_PACKAGE", 0, 0, ""},

    {"from_encrypted", "PROGRAM", 0, 0, ""},
    {"from_encrypted", "VERIFY", kVerify, 0, kNothingStored},
    {"from_encrypted", "ERASE", 0, 0, ""},
    {"from_encrypted", "DEVICE_INFO", 0, 0, ""},
    {"from_encrypted", "READ_IDCODE", 0, 0, ""},
    {"from_encrypted", "CHECK_PACKAGE", 0, 0, ""},
    // One key per image: the device holds the design key (image 1's) from the start, and each
    // PROGRAM_FROM_n writes its image's key (the design has a pass key) before the image.
    {"from_encrypted", "ENC_DATA_AUTHENTICATION_1", 0, 0, ""},
    {"from_encrypted", "ENC_DATA_AUTHENTICATION_2", kVerify, kVerify, kOtherImageKey},
    {"from_encrypted", "ENC_DATA_AUTHENTICATION_3", kVerify, kVerify, kOtherImageKey},
    {"from_encrypted", "PROGRAM_FROM_1", 0, 0, ""},
    {"from_encrypted", "PROGRAM_FROM_2", 0, 0, ""},
    {"from_encrypted", "PROGRAM_FROM_3", 0, 0, ""},
    {"from_encrypted", "CLEAR_FROM", 0, 0, ""},

    {"korvas", "PROGRAM", 0, 0, ""},
    {"korvas", "VERIFY", kVerify, 0, kNothingStored},
    {"korvas", "ERASE", 0, 0, ""},
    {"korvas", "DEVICE_INFO", 0, 0, ""},
    {"korvas", "READ_IDCODE", 0, 0, ""},
    {"korvas", "CHECK_PACKAGE", 0, 0, ""},

    // The early die writes no verification: no VERIFY action.
    {"kq3t3f8", "PROGRAM", 0, 0, ""},
    {"kq3t3f8", "ERASE", 0, 0, ""},
    {"kq3t3f8", "DEVICE_INFO", 0, 0, ""},
    {"kq3t3f8", "READ_IDCODE", 0, 0, ""},
    {"kq3t3f8", "CHECK_PACKAGE", 0, 0, ""},

    {"nosvf", "PROGRAM", 0, 0, ""},
    {"nosvf", "VERIFY", kVerify, 0, kNothingStored},
    {"nosvf", "ERASE", 0, 0, ""},
    {"nosvf", "DEVICE_INFO", 0, 0, ""},
    {"nosvf", "READ_IDCODE", 0, 0, ""},
    {"nosvf", "CHECK_PACKAGE", 0, 0, ""},

    {"nvm", "PROGRAM", 0, 0, ""},
    {"nvm", "VERIFY", kVerify, 0, kNothingStored},
    {"nvm", "ERASE", 0, 0, ""},
    {"nvm", "DEVICE_INFO", 0, 0, ""},
    {"nvm", "READ_IDCODE", 0, 0, ""},
    {"nvm", "CHECK_PACKAGE", 0, 0, ""},
    // The encrypted NVM module needs the design key, which the device holds from the start.
    {"nvm", "ENC_DATA_AUTHENTICATION", 0, 0, ""},
    {"nvm", "PROGRAM_NVM", 0, 0, ""},

    {"nvm_unsecured", "PROGRAM", 0, 0, ""},
    {"nvm_unsecured", "VERIFY", kVerify, 0, kNothingStored},
    {"nvm_unsecured", "ERASE", 0, 0, ""},
    {"nvm_unsecured", "DEVICE_INFO", 0, 0, ""},
    {"nvm_unsecured", "READ_IDCODE", 0, 0, ""},
    {"nvm_unsecured", "CHECK_PACKAGE", 0, 0, ""},
    {"nvm_unsecured", "ENC_DATA_AUTHENTICATION", kVerify, kVerify,
     "an unsecured device: nothing is encrypted, and the device holds no design key"},
    {"nvm_unsecured", "PROGRAM_NVM", 0, 0, ""},

    // An empty partition between two others: every action passes over it.
    {"nvm_empty", "PROGRAM", 0, 0, ""},
    {"nvm_empty", "VERIFY", kVerify, 0, kNothingStored},
    {"nvm_empty", "ERASE", 0, 0, ""},
    {"nvm_empty", "DEVICE_INFO", 0, 0, ""},
    {"nvm_empty", "READ_IDCODE", 0, 0, ""},
    {"nvm_empty", "CHECK_PACKAGE", 0, 0, ""},
    {"nvm_empty", "PROGRAM_NVM", 0, 0, ""},

    {"secured", "PROGRAM", 0, 0, ""},
    {"secured", "VERIFY", kVerify, 0, kNothingStored},
    {"secured", "ERASE", 0, 0, ""},
    {"secured", "DEVICE_INFO", 0, 0, ""},
    {"secured", "READ_IDCODE", 0, 0, ""},
    {"secured", "CHECK_PACKAGE", 0, 0, ""},
    // PROGRAM writes the pass key and the design key (the design has both).
    {"secured", "ENC_DATA_AUTHENTICATION", kVerify, 0, "a fresh device holds no design key yet"},

    {"security_setting", "PROGRAM", 0, 0, ""},
    {"security_setting", "VERIFY", kVerify, 0, kNothingStored},
    {"security_setting", "ERASE", 0, 0, ""},
    {"security_setting", "DEVICE_INFO", 0, 0, ""},
    {"security_setting", "READ_IDCODE", 0, 0, ""},
    {"security_setting", "CHECK_PACKAGE", 0, 0, ""},
    {"security_setting", "PROGRAM_SECURITY", 0, 0, ""},

    // The rows are encrypted under the key gadro derives from the die's PRG_INT_VALUE. The device
    // stores and compares encrypted rows as received, so no action needs that key.
    {"single_key_arm", "PROGRAM", 0, 0, ""},
    {"single_key_arm", "VERIFY", kVerify, 0, kNothingStored},
    {"single_key_arm", "ERASE", 0, 0, ""},
    {"single_key_arm", "DEVICE_INFO", 0, 0, ""},
    {"single_key_arm", "READ_IDCODE", 0, 0, ""},
    {"single_key_arm", "CHECK_PACKAGE", 0, 0, ""},
    {"single_key_arm", "ENC_DATA_AUTHENTICATION", kVerify, kVerify,
     "the check needs the device key gadro derives from the die's PRG_INT_VALUE; the test cannot derive it from the "
     "inputs, so its device holds none"},

    {"small", "PROGRAM", 0, 0, ""},
    {"small", "VERIFY", kVerify, 0, kNothingStored},
    {"small", "ERASE", 0, 0, ""},
    {"small", "DEVICE_INFO", 0, 0, ""},
    {"small", "READ_IDCODE", 0, 0, ""},
    {"small", "CHECK_PACKAGE", 0, 0, ""},

    // The package check is switched off (CHECKING_PACKAGE_TYPE = 0); the I/Os are sampled.
    {"verify_only", "PROGRAM", 0, 0, ""},
    {"verify_only", "VERIFY", kVerify, 0, kNothingStored},
    {"verify_only", "ERASE", 0, 0, ""},
    {"verify_only", "DEVICE_INFO", 0, 0, ""},
    {"verify_only", "READ_IDCODE", 0, 0, ""},
    {"verify_only", "SAMPLE_BSR", 0, 0, ""},
};

std::vector<ActionRow> RowsOf(const std::string& file) {
  std::vector<ActionRow> rows;
  for (const ActionRow& row : kActions)
    if (file == row.file) rows.push_back(row);
  return rows;
}

class StaplFileOnDevice : public DeviceSession, public ::testing::WithParamInterface<StaplFile> {
 protected:
  void SetUp() override {
    DeviceSession::SetUp();
    const StaplFile& f = GetParam();
    m_job = Job(f.design);
    const std::vector<OutputFile> files = Generate(f.design, m_job);
    ASSERT_LE(f.file, files.size());
    m_file = files[f.file - 1];
    m_program = LoadStapl(m_file.stapl);
    ASSERT_TRUE(m_program != nullptr);
  }

  bool Has(const std::string& action) const {
    const std::vector<std::string> names = ActionNames(*m_program);
    return std::find(names.begin(), names.end(), action) != names.end();
  }

  InProcessDevice Fresh() const { return InProcessDevice(DeviceConfigOf(FreshDevice(m_job))); }

  // A fresh device after PROGRAM, and after the file's first FROM image and its NVM action where
  // the file has them; every step must succeed.
  InProcessDevice Programmed() const {
    InProcessDevice device = Fresh();
    for (const char* action : {"PROGRAM", "PROGRAM_FROM_1", "PROGRAM_NVM"}) {
      if (!Has(action)) continue;
      const stapl::PlayResult result = device.Play(*m_program, action);
      EXPECT_TRUE(!result.faulted && result.exitCode == 0) << action << ": " << Describe(result);
    }
    return device;
  }

  expected::State Derived(std::size_t image = 0) const {
    return expected::Derive(m_job, kBundle, m_file.firstImage + image);
  }

  expected::Job m_job;
  OutputFile m_file;
  decltype(LoadStapl(fs::path())) m_program;
};

TEST_P(StaplFileOnDevice, EveryActionExitsWithTheCodeOfTheTable) {
  const StaplFile& f = GetParam();
  const std::vector<ActionRow> rows = RowsOf(f.name);
  std::set<std::string> inTable, inFile;
  for (const ActionRow& row : rows) inTable.insert(row.action);
  for (const std::string& name : ActionNames(*m_program)) inFile.insert(name);
  for (const std::string& name : inFile) EXPECT_TRUE(inTable.count(name)) << "action " << name << " has no row in the table";
  for (const std::string& name : inTable) EXPECT_TRUE(inFile.count(name)) << "the file has no action " << name;

  const InProcessDevice programmed = Programmed();
  for (const ActionRow& row : rows) {
    if (!inFile.count(row.action)) continue;
    for (const bool onProgrammed : {false, true}) {
      SCOPED_TRACE(std::string(row.action) + (onProgrammed ? " on the programmed device" : " on a fresh device"));
      InProcessDevice device = onProgrammed ? programmed : Fresh();
      const std::size_t checksBefore = device.FailedCheckCount();
      const int want = onProgrammed ? row.programmed : row.fresh;
      const stapl::PlayResult result = device.Play(*m_program, row.action);
      EXPECT_FALSE(result.faulted) << Describe(result);
      EXPECT_EQ(result.exitCode, want) << (want != 0 ? row.why : "") << "\n" << Describe(result);
      if (want != 0) continue;
      const json::Value state = device.State();
      EXPECT_EQ(device.FailedCheckCount(), checksBefore) << Field(FieldDifferences(state, Derived()), "failed_checks");
      // A FROM action leaves its image (CLEAR_FROM: the blank image, all zeros) in the image's pages.
      const std::string action = row.action;
      const std::string prefix = "PROGRAM_FROM_";
      if (action.rfind(prefix, 0) == 0 || action == "CLEAR_FROM") {
        const auto images = expected::FromImages(m_job.fromMap);
        const std::size_t image = action == "CLEAR_FROM" ? 0 : std::stoul(action.substr(prefix.size())) - 1;
        expected::State want = Derived(image);
        for (int page = 0; page < 8; ++page)
          if (action == "CLEAR_FROM" && !images.at(m_file.firstImage)[static_cast<std::size_t>(page)].empty())
            want.fromPages[static_cast<std::size_t>(page)] = std::string(32, '0');
        EXPECT_EQ(Field(FieldDifferences(state, want), "from_pages"), "");
      }
    }
  }
}

TEST_P(StaplFileOnDevice, ProgramLeavesTheDerivedStateAndTheStateOfTheSvfFiles) {
  const StaplFile& f = GetParam();
  const json::Value state = Programmed().State();
  EXPECT_EQ(Undeclared(f.name, FieldDifferences(state, Derived()), false), "")
      << "the device after PROGRAM against the state derived from the inputs";

  for (const fs::path& svf : m_file.svf) EXPECT_EQ(fs::exists(svf), f.svf) << svf;
  // The table says why there is no SVF state to compare with; the derived state was compared.
  if (std::string(f.noSvfComparison) != "") return;
  const SimSession s = Play(m_job, m_file.svf, "svf");
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  ASSERT_EQ(s.playerExit, 0) << SessionLogs(s);
  EXPECT_EQ(Undeclared(f.name, StateMismatches(state, s.state, "STAPL", "SVF"), true), "")
      << "the device after STAPL PROGRAM against the device after the SVF files";
}

TEST_P(StaplFileOnDevice, VerifyPassesOnTheProgrammedDevice) {
  if (!Has("VERIFY")) GTEST_SKIP() << "the file has no VERIFY action";
  InProcessDevice device = Programmed();
  const stapl::PlayResult result = device.Play(*m_program, "VERIFY");
  EXPECT_TRUE(!result.faulted && result.exitCode == 0) << Describe(result);
  EXPECT_EQ(device.FailedCheckCount(), 0u) << Joined(FieldDifferences(device.State(), Derived()));
}

INSTANTIATE_TEST_SUITE_P(Files, StaplFileOnDevice, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<StaplFile>& info) { return std::string(info.param.name); });

// Every non-zero entry of the table says why.
TEST(StaplActionTable, EveryFailureHasAReason) {
  for (const ActionRow& row : kActions) {
    if (row.fresh != 0 || row.programmed != 0) {
      EXPECT_STRNE(row.why, "") << row.file << " " << row.action;
    }
  }
}

}  // namespace
#endif  // GADRO_STAPLPLAY
