// gadro check --play of the sample chain files (gadro chain): every action of each, one action per
// session, played by our player into simulated devices in series that the file's chain notes
// name, on fresh devices and on devices started (--state-in) from the states that an earlier
// PROGRAM left; VERIFY follows only the actions that program; a wrong row in one device's state
// fails VERIFY naming that device.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "InspectSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kBundleDir = GADRO_SOURCE_DIR "/examples/devicedata";
const std::string kBundle = " --bundle " + kBundleDir + " ";

// A device of a sample chain as its chain notes name it, in chain order (TDI first).
struct NotedDevice {
  const char* name;
  const char* die;
  const char* family;
  const char* label;  // how the chain program's PRINT lines name it
  bool secured = false;  // its design has a pass key, an AES key and lock bits
};

struct SampleChain {
  const char* name;
  std::vector<NotedDevice> devices;
};

const SampleChain kChains[] = {
    {"three-dies",
     {{"DEV1", "KQ4T2F6", "ORVANE", "ORV250 (target ID 1)"},
      {"DEV2", "KQ3T3F8", "ORVANE", "ORV060 (target ID 2)"},
      {"DEV3", "KV6T4F7", "KORVAS", "KRV600 (target ID 3)"}}},
    {"nvm-second",
     {{"DEV1", "KQ4T2F6", "ORVANE", "ORV250 (target ID 1)"}, {"DEV2", "KV6T4F7", "KORVAS", "KRV600 (target ID 2)"}}},
    {"from-middle",
     {{"DEV7", "KQ3T3F8", "ORVANE", "ORV060 (target ID 7)"},
      {"DEV4", "KQ4T2F6", "ORVANE", "ORV250 (target ID 4)"},
      {"DEV12", "KV6T4F7", "KORVAS", "KRV600 (target ID 12)"}}},
    // The second device's design is examples/designs/secured: a pass key, an AES key (encrypted
    // core) and lock bits.
    {"secured-second",
     {{"DEV1", "KQ4T2F6", "ORVANE", "ORV250 (target ID 1)"},
      {"DEV2", "KQ4T2F6", "ORVANE", "ORV250 (target ID 2)", true}}},
};

// The early-silicon die reads nothing back: its chain programs leave its verification out.
const char* const kNoReadBackDie = "KQ3T3F8";

// One action of a chain in a session of its own. On fresh devices it exits with freshStatus; on the
// devices that PROGRAM left it passes. VERIFY follows it exactly when it programs.
struct ActionRow {
  const char* chain;
  const char* action;
  bool programs;
  int freshStatus;
  const char* why;  // for every fresh status other than 0
};

const char* const kNothingStored = "VERIFY on fresh devices: a device holds no rows to compare";
const char* const kOnlyPart = "VERIFY after it on fresh devices: the action programs part of the chain, not its rows";

const ActionRow kActions[] = {
    {"three-dies", "PROGRAM", true, 0, ""},
    {"three-dies", "PROGRAM_FROM", true, 1, kOnlyPart},
    {"three-dies", "PROGRAM_NVM", true, 1, kOnlyPart},
    {"three-dies", "VERIFY", false, 1, kNothingStored},
    {"three-dies", "READ_IDCODE", false, 0, ""},

    {"nvm-second", "PROGRAM", true, 0, ""},
    {"nvm-second", "PROGRAM_NVM", true, 1, kOnlyPart},
    {"nvm-second", "VERIFY", false, 1, kNothingStored},
    {"nvm-second", "READ_IDCODE", false, 0, ""},

    {"from-middle", "PROGRAM", true, 0, ""},
    {"from-middle", "PROGRAM_FROM", true, 1, kOnlyPart},
    {"from-middle", "VERIFY", false, 1, kNothingStored},
    {"from-middle", "READ_IDCODE", false, 0, ""},

    {"secured-second", "PROGRAM", true, 0, ""},
    {"secured-second", "VERIFY", false, 1, kNothingStored},
    {"secured-second", "READ_IDCODE", false, 0, ""},
};

class ChainPlay : public ::testing::TestWithParam<SampleChain> {
 protected:
  void SetUp() override {
    m_folder = inspect::Folder() / "chains" / GetParam().name;
    fs::create_directories(m_folder);
    m_file = (m_folder / "chain.stp").string();
    const CommandResult run = RunGadro("chain " + Quote(GADRO_SOURCE_DIR "/examples/chains/" + std::string(GetParam().name) +
                                       ".toml") + " -o " + Quote(m_file));
    ASSERT_EQ(run.exitCode, 0) << run.out;
  }
  // The state files hold keys: none stays behind.
  void TearDown() override { fs::remove_all(m_folder); }

  static std::string StatesIn(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += " --state-in " + Quote(file);
    return text;
  }

  // The devices after PROGRAM, played by gadro_staplplay into devices in series, each writing its
  // state file; the files in chain order.
  std::vector<std::string> ProgrammedStates(const std::string& name) const {
    std::string devices;
    std::vector<std::string> files;
    for (const NotedDevice& device : GetParam().devices) {
      files.push_back((m_folder / (name + "_" + device.name + ".json")).string());
      devices += " --device-data " + Quote(kBundleDir + "/ddf/" + device.die + ".ddf") + " --family " + device.family +
                 " --state " + Quote(files.back());
    }
    const CommandResult run = RunCommand(std::string(GADRO_STAPLPLAY) + " --stapl " + Quote(m_file) +
                                         " --action PROGRAM --skip-waits" + devices);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return files;
  }

  // The play's devices are those the chain notes name, in chain order; what each holds is its own.
  void ExpectTheNotedDevices(const json::Value& play, const std::vector<std::string>& statesIn) const {
    const std::vector<NotedDevice>& want = GetParam().devices;
    const std::vector<json::Value>& devices = play["devices"].items;
    ASSERT_EQ(devices.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(want[i].name);
      EXPECT_EQ(devices[i]["position"].AsInteger(), static_cast<long long>(i + 1));
      EXPECT_EQ(devices[i]["name"].text, want[i].name);
      EXPECT_EQ(devices[i]["die"].text, want[i].die);
      EXPECT_EQ(devices[i]["family"].text, want[i].family);
      EXPECT_EQ(devices[i]["state_in"].text, statesIn.empty() ? "" : statesIn[i]);
    }
    EXPECT_TRUE(play["die"].IsNull()) << "a chain has no single die";
  }

  fs::path m_folder;
  std::string m_file;
};

TEST_P(ChainPlay, EveryActionOnFreshDevicesAndOnProgrammedOnesPassesOrFailsAsTheTableSays) {
  std::set<std::string> inTable, inFile;
  for (const ActionRow& row : kActions)
    if (std::string(row.chain) == GetParam().name) inTable.insert(row.action);
  std::ifstream text(m_file);
  for (std::string line; std::getline(text, line);)
    if (line.rfind("ACTION ", 0) == 0) inFile.insert(line.substr(7, line.find_first_of(" =;", 7) - 7));
  EXPECT_EQ(inFile, inTable) << "the chain file's actions and the table's rows";

  const std::vector<std::string> programmed = ProgrammedStates("programmed");
  for (const ActionRow& row : kActions) {
    if (std::string(row.chain) != GetParam().name) continue;
    for (const bool fresh : {true, false}) {
      SCOPED_TRACE(std::string(row.action) + (fresh ? " on fresh devices" : " on the devices PROGRAM left"));
      const std::vector<std::string> statesIn = fresh ? std::vector<std::string>() : programmed;
      const inspect::JsonRun run =
          inspect::RunGadroJson("check --json --play " + std::string(row.action) + kBundle + StatesIn(statesIn) + " " +
                                Quote(m_file));
      const json::Value& play = run.document["files"].items.at(0)["play"];
      const int want = fresh ? row.freshStatus : 0;
      EXPECT_EQ(run.exitCode, want) << (want != 0 ? row.why : "") << "\n" << run.out;
      EXPECT_EQ(play["passed"].boolean, want == 0);
      ExpectTheNotedDevices(play, statesIn);
      EXPECT_EQ(play["programmed"].boolean, row.programs) << run.out;
      EXPECT_EQ(!play["verify"].IsNull(), row.programs && std::string(row.action) != "VERIFY") << run.out;
      if (want == 0) {
        EXPECT_EQ(play["result"]["exit_code"].AsInteger(), 0) << run.out;
        if (!play["verify"].IsNull()) EXPECT_EQ(play["verify"]["exit_code"].AsInteger(), 0) << run.out;
        for (const json::Value& device : play["devices"].items)
          EXPECT_TRUE(device["device"]["failed_checks"].items.empty()) << device["name"].text << "\n" << run.out;
      }
    }
  }
  for (const std::string& file : programmed) fs::remove(file);
}

TEST_P(ChainPlay, ProgramThenVerifyPassesWithNoFailedCheckAndReportsEachDeviceByItsNotes) {
  const CommandResult run = RunGadro("check --play PROGRAM" + kBundle + Quote(m_file));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<NotedDevice>& devices = GetParam().devices;
  EXPECT_NE(run.out.find(": played PROGRAM into " + std::to_string(devices.size()) +
                         " simulated devices in series: exit code 0 (success)"),
            std::string::npos)
      << run.out;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_NE(run.out.find("  device " + std::to_string(i + 1) + " of " + std::to_string(devices.size()) + ", " +
                           devices[i].name + ": " + devices[i].die + " (" + devices[i].family + ")\n"),
              std::string::npos)
        << run.out;
  }
  EXPECT_NE(run.out.find("  the file's VERIFY: passed"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("device check failed"), std::string::npos) << run.out;
}

// The secured device holds its keys and user lock after the chain's PROGRAM, the others none; the
// report says so and never shows a key.
TEST_P(ChainPlay, EachSecuredDeviceHoldsItsKeysAndUserLockAndNoReportShowsAKey) {
  const std::string passKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
  const std::string aesKey = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key
  const inspect::JsonRun run = inspect::RunGadroJson("check --json --play PROGRAM" + kBundle + Quote(m_file));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.find(passKey), std::string::npos) << "pass key shown";
  EXPECT_EQ(run.out.find(aesKey), std::string::npos) << "AES key shown";
  const std::vector<NotedDevice>& want = GetParam().devices;
  const std::vector<json::Value>& devices = run.document["files"].items.at(0)["play"]["devices"].items;
  ASSERT_EQ(devices.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].label);
    const json::Value& held = devices[i]["device"];
    EXPECT_EQ(held["pass_key_set"].boolean, want[i].secured);
    EXPECT_EQ(held["aes_key_set"].boolean, want[i].secured);
    EXPECT_EQ(!held["usercode"].IsNull(), want[i].secured);
    if (want[i].secured) {
      EXPECT_EQ(held["usercode"].text, "5EC00001");      // the design's usercode
      EXPECT_EQ(held["lock_bits"].text, "#010110100101");  // its lock_bits = 0x5A5
      EXPECT_EQ(held["encrypted_rows"].AsInteger(), held["array_rows"].AsInteger());
    }
  }
}

TEST_P(ChainPlay, ReadIdcodeAlonePassesOnBlankDevicesAndVerifyIsForcedOrLeftOutOnRequest) {
  CommandResult run = RunGadro("check --play READ_IDCODE" + kBundle + Quote(m_file));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("the file's VERIFY: not played, READ_IDCODE programmed nothing (--verify plays it)"),
            std::string::npos)
      << run.out;
  // Forced after an action that programs nothing, VERIFY finds blank devices.
  run = RunGadro("check --play READ_IDCODE --verify" + kBundle + Quote(m_file));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("the file's VERIFY: failed, exit code 11"), std::string::npos) << run.out;
  // Left out after PROGRAM, which then passes by itself.
  const inspect::JsonRun alone = inspect::RunGadroJson("check --json --no-verify --play PROGRAM" + kBundle + Quote(m_file));
  EXPECT_EQ(alone.exitCode, 0) << alone.out;
  EXPECT_TRUE(alone.document["files"].items.at(0)["play"]["verify"].IsNull()) << alone.out;
}

TEST_P(ChainPlay, AWrongRowInOneDevicesStateFailsVerifyNamingThatDevice) {
  const std::vector<std::string> programmed = ProgrammedStates("programmed");
  const std::vector<NotedDevice>& devices = GetParam().devices;
  int damaged = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    std::string text = ReadWholeFile(programmed[i]);
    const std::size_t bits = text.find("\"bits\": \"");
    if (bits == std::string::npos || std::string(devices[i].die) == kNoReadBackDie) continue;
    SCOPED_TRACE(std::string("row 0 of ") + devices[i].label + " changed");
    ++damaged;
    char& bit = text[bits + 9];
    bit = bit == '1' ? '0' : '1';
    std::vector<std::string> statesIn = programmed;
    statesIn[i] = (m_folder / "damaged.json").string();
    std::ofstream(statesIn[i]) << text;
    const inspect::JsonRun run =
        inspect::RunGadroJson("check --json --play VERIFY" + kBundle + StatesIn(statesIn) + " " + Quote(m_file));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const json::Value& play = run.document["files"].items.at(0)["play"];
    EXPECT_EQ(play["result"]["exit_code"].AsInteger(), 11) << run.out;
    const std::vector<json::Value>& printed = play["result"]["printed"].items;
    ASSERT_FALSE(printed.empty()) << run.out;
    EXPECT_NE(printed.back().text.find(devices[i].label), std::string::npos) << run.out;
    for (std::size_t k = 0; k < devices.size(); ++k) {
      EXPECT_EQ(play["devices"].items.at(k)["passed"].boolean, k != i) << "device " << k + 1 << "\n" << run.out;
      if (k != i) EXPECT_EQ(printed.back().text.find(devices[k].label), std::string::npos) << run.out;
    }
  }
  EXPECT_GT(damaged, 0) << "no device of the chain holds rows that it reads back";
  for (const std::string& file : programmed) fs::remove(file);
}

TEST_P(ChainPlay, AWrongAesKeyInTheSecuredDevicesStateFailsVerifyNamingThatDevice) {
  const std::vector<NotedDevice>& devices = GetParam().devices;
  if (std::none_of(devices.begin(), devices.end(), [](const NotedDevice& d) { return d.secured; }))
    GTEST_SKIP() << "no secured device in this chain";
  const std::vector<std::string> programmed = ProgrammedStates("programmed");
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!devices[i].secured) continue;
    SCOPED_TRACE(std::string("the AES key of ") + devices[i].label + " changed");
    std::string text = ReadWholeFile(programmed[i]);
    const std::size_t key = text.find("\"dmk\": \"");
    ASSERT_NE(key, std::string::npos);
    char& digit = text[key + 8];
    digit = digit == '0' ? '1' : '0';
    std::vector<std::string> statesIn = programmed;
    statesIn[i] = (m_folder / "wrong_key.json").string();
    std::ofstream(statesIn[i]) << text;
    const inspect::JsonRun run =
        inspect::RunGadroJson("check --json --play VERIFY" + kBundle + StatesIn(statesIn) + " " + Quote(m_file));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const json::Value& play = run.document["files"].items.at(0)["play"];
    EXPECT_NE(play["result"]["exit_code"].AsInteger(), 0) << run.out;
    const std::vector<json::Value>& printed = play["result"]["printed"].items;
    ASSERT_FALSE(printed.empty()) << run.out;
    EXPECT_NE(printed.back().text.find(devices[i].label), std::string::npos) << run.out;
    for (std::size_t k = 0; k < devices.size(); ++k)
      EXPECT_EQ(play["devices"].items.at(k)["passed"].boolean, k != i) << "device " << k + 1 << "\n" << run.out;
  }
  for (const std::string& file : programmed) fs::remove(file);
}

TEST(ChainPlayRequests, DiesAndStatesAreGivenOncePerDeviceAndKeyFilesServeOneDevice) {
  const fs::path folder = inspect::Folder() / "chain_requests";
  fs::create_directories(folder);
  const std::string file = (folder / "three-dies.stp").string();
  ASSERT_EQ(RunGadro("chain " + Quote(GADRO_SOURCE_DIR "/examples/chains/three-dies.toml") + " -o " + Quote(file)).exitCode,
            0);
  const std::string state = (folder / "state.json").string();
  std::ofstream(state) << "{}";
  const std::string small = inspect::SampleStapl("small");
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--die KQ4T2F6 --die KQ3T3F8 " + Quote(file),
       file + ": its chain notes name 3 devices, --die is given 2 times; give it once per device, in chain order"},
      {"--state-in " + Quote(state) + " " + Quote(file),
       file + ": its chain notes name 3 devices, --state-in is given 1 time; give it once per device, in chain order"},
      {"--die KQ4T2F6 --die KQ4T2F6 " + Quote(small), small + ": it is for one device, --die is given 2 times"},
      {"--dmk-file " + Quote(GADRO_SOURCE_DIR "/examples/designs/keys/aes.key") + " " + Quote(file),
       "--dmk-file: " + file + " plays into 3 devices; keys that devices of a chain hold come with their --state-in files"},
      {"--die KQ4T2F6 --die NODIE --die KV6T4F7 " + Quote(file), "--die NODIE: no such die in the bundle"},
      {"--state-in " + Quote(state) + " " + Quote(small), state + ": not a state of the simulated device"},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunGadro("check --play PROGRAM" + kBundle + c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.arguments << "\n" << result.out;
  }
  // --die once per device plays the chain as its notes would.
  const CommandResult named = RunGadro("check --play PROGRAM --die KQ4T2F6 --die KQ3T3F8 --die KV6T4F7" + kBundle + Quote(file));
  EXPECT_EQ(named.exitCode, 0) << named.out;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Samples, ChainPlay, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<SampleChain>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A sample chain added to examples/chains gets its rows here.
TEST(ChainPlayTable, EverySampleChainHasItsRows) {
  std::set<std::string> samples, inTable;
  for (const auto& entry : fs::directory_iterator(GADRO_SOURCE_DIR "/examples/chains"))
    if (entry.path().extension() == ".toml") samples.insert(entry.path().stem().string());
  for (const SampleChain& chain : kChains) inTable.insert(chain.name);
  EXPECT_EQ(inTable, samples);
}

TEST(ChainPlayTable, EveryFailureHasAReason) {
  for (const ActionRow& row : kActions) {
    if (row.freshStatus != 0) {
      EXPECT_STRNE(row.why, "") << row.chain << " " << row.action;
    }
  }
}

}  // namespace
#endif  // GADRO_STAPLPLAY
