// The sample chains' STAPL files (gadro chain) played by our STAPL player into simulated devices in
// series, in this process. Every action of every chain runs on fresh devices and on programmed ones
// and exits with the code of the table below. After PROGRAM alone each device holds what its own
// design's SVF program file leaves in a single device (OpenOCD playing it into gadro_simdevice) and
// its FROM regions as the chain file gives them; VERIFY then passes, and fails naming the device
// when one of them holds a wrong row. PROGRAM_FROM and PROGRAM_NVM after it leave the same.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "StaplSession.h"

namespace {

using namespace devicetest;
using namespace devicetest::exitcode;

const char* const kChains[] = {"three-dies", "nvm-second", "from-middle", "secured-second"};

// The exit code of an action on fresh devices and on programmed ones (after PROGRAM), each from what
// the action must do on real devices.
struct ChainActionRow {
  const char* chain;
  const char* action;
  int fresh;
  int programmed;
  const char* why;  // for every entry other than 0
};

const char* const kNothingStored = "VERIFY on fresh devices: nothing stored, the first device's first row compare fails";

const ChainActionRow kActions[] = {
    {"three-dies", "PROGRAM", 0, 0, ""},
    {"three-dies", "PROGRAM_FROM", 0, 0, ""},
    {"three-dies", "PROGRAM_NVM", 0, 0, ""},
    {"three-dies", "VERIFY", kVerify, 0, kNothingStored},
    {"three-dies", "READ_IDCODE", 0, 0, ""},

    // The NVM device is the second: PROGRAM_NVM is there all the same.
    {"nvm-second", "PROGRAM", 0, 0, ""},
    {"nvm-second", "PROGRAM_NVM", 0, 0, ""},
    {"nvm-second", "VERIFY", kVerify, 0, kNothingStored},
    {"nvm-second", "READ_IDCODE", 0, 0, ""},

    {"from-middle", "PROGRAM", 0, 0, ""},
    {"from-middle", "PROGRAM_FROM", 0, 0, ""},
    {"from-middle", "VERIFY", kVerify, 0,
     "VERIFY on fresh devices: the early die first reads nothing back, then the middle device's first row compare "
     "fails"},
    {"from-middle", "READ_IDCODE", 0, 0, ""},

    // The second device is secured: its pass key unlocks it on entering programming mode, its
    // design key is checked by VERIFY.
    {"secured-second", "PROGRAM", 0, 0, ""},
    {"secured-second", "VERIFY", kVerify, 0, kNothingStored},
    {"secured-second", "READ_IDCODE", 0, 0, ""},
};

// The early-silicon die cannot read back its memories: its chain programs leave the verification
// out, as its single-device template does.
const char* const kNoReadBackDie = "KQ3T3F8";

struct Region {
  int high = 0;  // start page * 16 + start word: the region's most significant word
  int low = 0;
  std::string value;  // hexadecimal digits, most significant first; empty: none given
};

// One device of a sample chain, as the chain file describes it.
struct ChainMember {
  int targetId = 0;
  std::string die, family;
  fs::path job;  // its design as a single-device job file
  std::vector<Region> regions;

  // How the chain program names the device: the die's DIE_EXT and the target ID.
  std::string Label() const {
    std::istringstream settings(ReadWholeFile(kBundle / "dies" / (die + ".settings")));
    std::string name;
    for (std::string line; std::getline(settings, line);) {
      const std::vector<std::string> t = expected::Tokens(line);
      if (t.size() >= 3 && t[0] == "DIE_EXT" && t[1] == "=") name = t[2];
    }
    return name + " (target ID " + std::to_string(targetId) + ")";
  }
};

// The FROM pages after PROGRAM_FROM on a fresh device: erased (all ones), the regions' values over
// them; word w of a page is digits 2 (15 - w) and 2 (15 - w) + 1 of its text.
std::array<std::string, 8> FromPagesOf(const ChainMember& member) {
  std::array<std::string, 8> pages;
  pages.fill(std::string(32, 'F'));
  for (const Region& region : member.regions) {
    std::string value = region.value.empty() ? std::string(static_cast<std::size_t>(region.high - region.low + 1) * 2, '0')
                                             : region.value;
    for (int at = region.high, byte = 0; at >= region.low; --at, ++byte)
      pages[static_cast<std::size_t>(at / 16)].replace(static_cast<std::size_t>(15 - at % 16) * 2, 2,
                                                      value.substr(static_cast<std::size_t>(byte) * 2, 2));
  }
  return pages;
}

class ChainOnDevices : public DeviceSession, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DeviceSession::SetUp();
    const fs::path chain = kSource / "examples" / "chains" / (std::string(GetParam()) + ".toml");
    m_file = m_scratch / "chain.stp";
    const CommandResult run = RunGadro("chain " + Quote(chain.string()) + " -o " + Quote(m_file.string()));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ReadChain(chain);
    m_program = LoadStapl(m_file);
    ASSERT_TRUE(m_program != nullptr);
  }

  // The devices in chain order; an inline design becomes a job file of its own in the scratch folder.
  void ReadChain(const fs::path& chain) {
    const toml::table root = toml::parse_file(chain.string());
    const fs::path folder = chain.parent_path();
    const fs::path bundle = (folder / root["bundle"].value_or(std::string())).lexically_normal();
    for (const toml::node& node : *root["device"].as_array()) {
      const toml::table& device = *node.as_table();
      ChainMember member;
      member.targetId = static_cast<int>(device["target_id"].value_or(0LL));
      if (const auto job = device["job"].value<std::string>()) {
        member.job = (folder / *job).lexically_normal();
      } else {
        member.job = OwnJob(device, folder, bundle, "device_" + std::to_string(member.targetId));
      }
      const expected::Job job = expected::ReadJob(member.job);
      member.die = job.die;
      member.family = job.family;
      if (const toml::array* regions = device["from_region"].as_array()) {
        for (const toml::node& r : *regions) {
          const toml::table& t = *r.as_table();
          Region region;
          region.high = static_cast<int>(t["start_page"].value_or(0LL) * 16 + t["start_word"].value_or(0LL));
          region.low = static_cast<int>(t["end_page"].value_or(0LL) * 16 + t["end_word"].value_or(0LL));
          region.value = expected::Upper(t["value"].value_or(std::string()));
          member.regions.push_back(region);
        }
      }
      m_members.push_back(member);
    }
  }

  // The design tables of an inline device as a job file, its paths taken from the chain's folder.
  fs::path OwnJob(const toml::table& device, const fs::path& folder, const fs::path& bundle, const std::string& name) {
    toml::table job;
    job.insert("bundle", bundle.string());
    job.insert("output", name + ".stp");
    job.insert("options", toml::array{"SVF"});
    for (const char* key : {"device", "design", "core", "from", "nvm", "security", "variables"})
      if (const toml::node* table = device.get(key)) job.insert(key, *table);
    const auto absolute = [&](toml::node* path) {
      if (path != nullptr && path->is_string())
        *path->as_string() = (folder / path->as_string()->get()).lexically_normal().string();
    };
    absolute(job["core"]["file"].node());
    absolute(job["from"]["map"].node());
    absolute(job["security"]["pass_key_file"].node());
    absolute(job["security"]["aes_key_file"].node());
    if (toml::array* nvms = job["nvm"].as_array())
      for (toml::node& nvm : *nvms) absolute(nvm.as_table()->get("file"));
    const fs::path file = m_scratch / (name + ".toml");
    std::ofstream(file) << job << "\n";
    return file;
  }

  bool Has(const std::string& action) const {
    const std::vector<std::string> names = ActionNames(*m_program);
    return std::find(names.begin(), names.end(), action) != names.end();
  }

  InProcessChain Fresh() const {
    std::vector<simdevice::DeviceConfig> configs;
    for (const ChainMember& member : m_members) {
      SimDeviceOptions options;
      options.deviceData = kBundle / "ddf" / (member.die + ".ddf");
      options.family = member.family;
      configs.push_back(DeviceConfigOf(options));
    }
    return InProcessChain(configs);
  }

  // Fresh devices after PROGRAM, which programs everything VERIFY checks; it must succeed.
  InProcessChain Programmed() const {
    InProcessChain chain = Fresh();
    const stapl::PlayResult result = chain.Play(*m_program, "PROGRAM");
    EXPECT_TRUE(!result.faulted && result.exitCode == 0) << "PROGRAM: " << Describe(result);
    return chain;
  }

  // The single device after the member's own design's SVF program file.
  json::Value SvfState(const ChainMember& member) {
    const std::string name = "device_" + std::to_string(member.targetId);
    const fs::path stapl = m_scratch / name / (name + ".stp");
    fs::create_directories(stapl.parent_path());
    const CommandResult run = RunGadro("generate " + Quote(member.job.string()) + " -o " + Quote(stapl.string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const SimSession s = Play(expected::ReadJob(member.job), {stapl.string() + "_EPV.SVF"}, name + "_svf");
    EXPECT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
    return s.state;
  }

  std::vector<ChainMember> m_members;
  fs::path m_file;
  decltype(LoadStapl(fs::path())) m_program;
};

TEST_P(ChainOnDevices, EveryActionExitsWithTheCodeOfTheTable) {
  std::set<std::string> inTable, inFile;
  for (const ChainActionRow& row : kActions)
    if (std::string(row.chain) == GetParam()) inTable.insert(row.action);
  for (const std::string& name : ActionNames(*m_program)) inFile.insert(name);
  EXPECT_EQ(inFile, inTable) << "the chain file's actions and the table's rows";

  const InProcessChain programmed = Programmed();
  for (const ChainActionRow& row : kActions) {
    if (std::string(row.chain) != GetParam() || !inFile.count(row.action)) continue;
    for (const bool onProgrammed : {false, true}) {
      SCOPED_TRACE(std::string(row.action) + (onProgrammed ? " on the programmed devices" : " on fresh devices"));
      InProcessChain chain = onProgrammed ? programmed : Fresh();
      const std::size_t checksBefore = chain.FailedCheckCount();
      const int want = onProgrammed ? row.programmed : row.fresh;
      const stapl::PlayResult result = chain.Play(*m_program, row.action);
      EXPECT_FALSE(result.faulted) << Describe(result);
      EXPECT_EQ(result.exitCode, want) << (want != 0 ? row.why : "") << "\n" << Describe(result);
      if (want == 0) {
        EXPECT_EQ(chain.FailedCheckCount(), checksBefore) << Describe(result);
      }
    }
  }
}

TEST_P(ChainOnDevices, EachDeviceHoldsWhatItsOwnSvfFileProgramsAndItsRegionsAndVerifyPasses) {
  InProcessChain chain = Programmed();
  const stapl::PlayResult verify = chain.Play(*m_program, "VERIFY");
  EXPECT_TRUE(!verify.faulted && verify.exitCode == 0) << Describe(verify);
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    const ChainMember& member = m_members[i];
    SCOPED_TRACE("device " + std::to_string(i + 1) + ": " + member.Label());
    const json::Value state = chain.State(i);
    for (const json::Value& failed : state["failed_checks"].items)
      ADD_FAILURE() << "failed check " << failed["check"].text << " (" << failed["instruction"].text << ", "
                    << failed["detail"].text << ")";

    const std::map<std::string, std::string> mismatches = StateMismatches(state, SvfState(member), "chain", "SVF");
    for (const char* field : {"array_rows", "rlock", "urow", "nvm_pages", "ukey", "dmk", "ulock"}) {
      const auto found = mismatches.find(field);
      EXPECT_TRUE(found == mismatches.end()) << "the device after the chain against its design's SVF program file: "
                                             << found->second;
    }

    // The same against the state derived from the design's own inputs (core file, NVM files, key
    // files, lock bits), for a design with a core; the chain's FROM content is its regions,
    // compared below.
    const expected::Job job = expected::ReadJob(member.job);
    if (!job.core.empty()) {
      std::map<std::string, std::string> derived = FieldDifferences(state, expected::Derive(job, kBundle, 0));
      derived.erase("from_pages");
      EXPECT_EQ(Joined(derived), "") << "the device after the chain against the state its design's inputs give";
    }

    const std::array<std::string, 8> pages = FromPagesOf(member);
    for (int page = 0; page < 8; ++page)
      EXPECT_EQ(state["from_pages"][std::to_string(page)].text, pages[static_cast<std::size_t>(page)]) << "FROM page " << page;
  }
}

// The actions of their own program what PROGRAM programmed, and nothing else.
TEST_P(ChainOnDevices, ProgramFromAndProgramNvmAfterProgramLeaveWhatProgramLeft) {
  const InProcessChain programmed = Programmed();
  for (const char* action : {"PROGRAM_FROM", "PROGRAM_NVM"}) {
    if (!Has(action)) continue;
    SCOPED_TRACE(action);
    InProcessChain chain = programmed;
    const stapl::PlayResult result = chain.Play(*m_program, action);
    EXPECT_TRUE(!result.faulted && result.exitCode == 0) << Describe(result);
    for (std::size_t i = 0; i < m_members.size(); ++i) {
      const std::map<std::string, std::string> mismatches =
          StateMismatches(chain.State(i), programmed.State(i), action, "PROGRAM");
      EXPECT_TRUE(mismatches.empty()) << "device " << i + 1 << ": " << mismatches.begin()->second;
    }
  }
}

TEST_P(ChainOnDevices, AWrongRowFailsVerifyNamingItsDevice) {
  const InProcessChain programmed = Programmed();
  int damaged = 0;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    const ChainMember& member = m_members[i];
    InProcessChain chain = programmed;
    auto& rows = chain.Memories(i).arrayRows;
    if (rows.empty()) continue;
    SCOPED_TRACE("row 0 of device " + std::to_string(i + 1) + ": " + member.Label() + " changed");
    ++damaged;
    rows.begin()->second.bits.Flip(0);
    const stapl::PlayResult result = chain.Play(*m_program, "VERIFY");
    EXPECT_FALSE(result.faulted) << Describe(result);
    if (member.die == kNoReadBackDie) {
      EXPECT_EQ(result.exitCode, 0) << "the die cannot read back its rows\n" << Describe(result);
      continue;
    }
    EXPECT_EQ(result.exitCode, kVerify) << Describe(result);
    // The failure names the damaged device, and no other device is said to fail.
    const std::string& last = result.printed.empty() ? std::string() : result.printed.back();
    EXPECT_NE(last.find(member.Label()), std::string::npos) << Describe(result);
    for (std::size_t k = 0; k < m_members.size(); ++k) {
      const std::size_t checks = chain.State(k)["failed_checks"].items.size();
      EXPECT_EQ(checks != 0, k == i) << "failed checks on device " << k + 1;
      if (k != i) {
        EXPECT_EQ(last.find(m_members[k].Label()), std::string::npos) << Describe(result);
      }
    }
  }
  EXPECT_GT(damaged, 0) << "no device of the chain holds rows";
}

// A device whose pass key or design key differs from the one its design gives fails VERIFY with a
// message naming it: the pass key when VERIFY enters programming mode, the design key by its check
// block.
TEST_P(ChainOnDevices, AWrongKeyFailsVerifyNamingItsDevice) {
  const InProcessChain programmed = Programmed();
  int damaged = 0;
  bool passKeys = false;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    passKeys = passKeys || !expected::ReadJob(m_members[i].job).passKeyFile.empty();
    const ChainMember& member = m_members[i];
    for (const bool passKey : {true, false}) {
      InProcessChain chain = programmed;
      std::optional<simdevice::Block>& key = passKey ? chain.Memories(i).ukey : chain.Memories(i).dmk;
      if (!key) continue;
      SCOPED_TRACE(std::string(passKey ? "the pass key" : "the design key") + " of device " + std::to_string(i + 1) +
                   ": " + member.Label() + " changed");
      ++damaged;
      (*key)[0] ^= 0x01;
      const stapl::PlayResult result = chain.Play(*m_program, "VERIFY");
      EXPECT_FALSE(result.faulted) << Describe(result);
      EXPECT_EQ(result.exitCode, passKey ? kSecurity : kVerify) << Describe(result);
      const std::string& last = result.printed.empty() ? std::string() : result.printed.back();
      EXPECT_NE(last.find(passKey ? "pass key" : "design key"), std::string::npos) << Describe(result);
      EXPECT_NE(last.find(member.Label()), std::string::npos) << Describe(result);
      for (std::size_t k = 0; k < m_members.size(); ++k) {
        if (k != i) {
          EXPECT_EQ(last.find(m_members[k].Label()), std::string::npos) << Describe(result);
        }
      }
    }
  }
  // A design with a pass key leaves both keys in its device; a chain without one, neither.
  EXPECT_EQ(damaged, passKeys ? 2 : 0);
}

// gadro play over XVC and over remote_bitbang into gadro-simdevice serving the chain: PROGRAM then
// VERIFY pass, and each device holds what the in-process play of PROGRAM leaves (which the test
// above holds to the state of its own design's SVF file).
TEST_P(ChainOnDevices, PlayCommandOverEachCableLeavesEachDeviceAsTheInProcessPlay) {
  const InProcessChain programmed = Programmed();
  for (const std::string protocol : {"xvc", "remote_bitbang"}) {
    SCOPED_TRACE(protocol);
    SimDeviceOptions options;
    for (const ChainMember& member : m_members) {
      SimDeviceOptions device;
      device.deviceData = kBundle / "ddf" / (member.die + ".ddf");
      device.family = member.family;
      if (options.deviceData.empty()) options = device;
      else options.moreDevices.push_back(device);
    }
    options.protocol = protocol;
    const fs::path folder = m_scratch / ("play_" + protocol);
    fs::create_directories(folder);
    const SimSession s = RunOnSimDevice(GADRO_SIMDEVICE, options, folder, [&](const std::string& port) {
      return RunGadro("play " + Quote(m_file.string()) + " --action PROGRAM --action VERIFY --skip-waits --cable " +
                      protocol + ":127.0.0.1:" + port);
    });
    ASSERT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
    for (std::size_t i = 0; i < m_members.size(); ++i)
      EXPECT_NE(s.playerLog.find("device " + std::to_string(i + 1) + " (" + m_members[i].die), std::string::npos)
          << s.playerLog;
    ASSERT_EQ(s.moreStates.size() + 1, m_members.size());
    for (std::size_t i = 0; i < m_members.size(); ++i) {
      const json::Value& state = i == 0 ? s.state : s.moreStates[i - 1];
      EXPECT_EQ(Joined(StateMismatches(state, programmed.State(i), "gadro play", "in process")), "")
          << m_members[i].Label();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ChainOnDevices, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A chain device whose NVM module is encrypted, as a single-device run encrypts it: the library
// prepares the streams under the design's AES key, and after PROGRAM the device (holding that key,
// as a single device must) holds the design's NVM pages, its rows and user row.
class EncryptedNvmChain : public DeviceSession {};

TEST_F(EncryptedNvmChain, ProgramLeavesTheDesignsNvmPagesDecryptedByTheDevice) {
  const fs::path designs = kSource / "examples" / "designs";
  const std::string job = "bundle = \"" + kBundle.string() + "\"\noutput = \"unused.stp\"\n"
                          "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"FG144\"\n"
                          "[design]\nname = \"secret_log\"\nusercode = \"0000BEEF\"\n"
                          "[core]\nfile = \"" + (designs / "nvm" / "nvm.dat").string() + "\"\n"
                          "[[nvm]]\nfile = \"" + (designs / "nvm" / "nvm1.nvm").string() + "\"\n"
                          "instance = \"u_secret\"\nmodule = 1\nencrypt = true\n"
                          "[security]\nsecured_device = true\naes_key_file = \"" + (designs / "keys" / "aes.key").string() + "\"\n";
  const fs::path jobFile = m_scratch / "secret.toml";
  std::ofstream(jobFile) << job;
  const fs::path chain = m_scratch / "secret_chain.toml";
  std::ofstream(chain) << "output = \"secret_chain.stp\"\n[[device]]\ntarget_id = 1\njob = \"" << jobFile.string()
                       << "\"\n";
  const CommandResult run = RunGadro("chain " + Quote(chain.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const auto program = LoadStapl(m_scratch / "secret_chain.stp");
  ASSERT_TRUE(program != nullptr);

  const expected::Job design = expected::ReadJob(jobFile);
  ASSERT_TRUE(design.NeedsStoredDmk());
  InProcessChain devices({DeviceConfigOf(FreshDevice(design))});
  const stapl::PlayResult result = devices.Play(*program, "PROGRAM");
  EXPECT_TRUE(!result.faulted && result.exitCode == 0) << Describe(result);
  const json::Value state = devices.State(0);
  EXPECT_EQ(Differences(state, expected::Derive(design, kBundle, 0)), "");
  ASSERT_FALSE(state["nvm_pages"].items.empty());
  for (const json::Value& page : state["nvm_pages"].items) EXPECT_TRUE(page["encrypted"].boolean);
}

// Every non-zero entry of the table says why.
TEST(ChainActionTable, EveryFailureHasAReason) {
  for (const ChainActionRow& row : kActions) {
    if (row.fresh != 0 || row.programmed != 0) {
      EXPECT_STRNE(row.why, "") << row.chain << " " << row.action;
    }
  }
}

}  // namespace
#endif  // GADRO_STAPLPLAY
