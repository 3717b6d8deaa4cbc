// `gadro play` programming gadro-simdevice through each cable protocol: every sample's STAPL
// PROGRAM (with its FROM and NVM actions) then VERIFY, and its SVF files in order, each leaving the
// state derived from the design's inputs; a device of another die refused before anything is
// programmed; a server that drops the connection; SIGINT in the middle of a play.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../cable/FakeServer.h"
#include "ChildRun.h"
#include "LoopbackListener.h"
#include "SampleStaplFiles.h"
#include "StaplSession.h"

namespace {

using namespace devicetest;

const char* const kProtocols[] = {"remote_bitbang", "xvc"};

// The JSON document at the end of the command's output (warnings on standard error come first).
json::Value Document(const std::string& output) {
  json::Value document;
  const std::size_t start = output.rfind("\n{");
  const std::string text = output.substr(start == std::string::npos ? 0 : start + 1);
  json::Reader reader(text);
  EXPECT_TRUE(reader.Parse(document)) << reader.error() << "\n" << output;
  return document;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += " " + Quote(word);
  return line;
}

class PlayCommand : public DeviceSession {
 protected:
  // One session: gadro play with arguments (the cable appended) against a device set up by options.
  SimSession PlayInto(SimDeviceOptions options, const std::string& protocol, const std::vector<std::string>& arguments,
                      const std::string& session) {
    const fs::path folder = m_scratch / session;
    fs::create_directories(folder);
    options.protocol = protocol;
    return RunOnSimDevice(GADRO_SIMDEVICE, options, folder, [&](const std::string& port) {
      return RunGadro("play" + Joined(arguments) + " --cable " + protocol + ":127.0.0.1:" + port);
    });
  }
};

class PlaySampleFile : public PlayCommand, public ::testing::WithParamInterface<std::tuple<StaplFile, const char*>> {
 protected:
  void SetUp() override {
    PlayCommand::SetUp();
    const StaplFile& f = std::get<0>(GetParam());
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

  expected::State Derived() const { return expected::Derive(m_job, kBundle, m_file.firstImage); }

  expected::Job m_job;
  OutputFile m_file;
  decltype(LoadStapl(fs::path())) m_program;
};

TEST_P(PlaySampleFile, StaplProgramThenVerifyLeavesTheDerivedState) {
  const StaplFile& f = std::get<0>(GetParam());
  std::vector<std::string> arguments = {m_file.stapl.string(), "--skip-waits", "--json"};
  std::vector<std::string> actions;
  for (const char* action : {"PROGRAM", "PROGRAM_FROM_1", "PROGRAM_NVM", "VERIFY"}) {
    if (!Has(action)) continue;
    actions.push_back(action);
    arguments.insert(arguments.end(), {"--action", action});
  }
  const SimSession s = PlayInto(FreshDevice(m_job), std::get<1>(GetParam()), arguments, "stapl");
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
  EXPECT_EQ(Undeclared(f.name, FieldDifferences(s.state, Derived()), false), "") << SessionLogs(s);

  const json::Value report = Document(s.playerLog);
  EXPECT_EQ(report["exit_status"].AsInteger(), 0);
  ASSERT_EQ(report["runs"].items.size(), actions.size()) << s.playerLog;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(report["runs"].items[i]["action"].text, actions[i]);
    EXPECT_EQ(report["runs"].items[i]["exit_code"].AsInteger(), 0) << actions[i];
  }
  ASSERT_EQ(report["devices"].items.size(), 1u);
  EXPECT_EQ(report["devices"].items[0]["idcode"].text, Derived().idcode);
  EXPECT_EQ(report["devices"].items[0]["result"].text, "passed");
  EXPECT_GT(report["cable_bytes"]["sent"].AsInteger(), report["clocks"].AsInteger() / 8);
}

TEST_P(PlaySampleFile, SvfFilesInOrderLeaveTheDerivedState) {
  const StaplFile& f = std::get<0>(GetParam());
  // The table says why there is no SVF session for this file.
  if (std::string(f.noSvfComparison) != "") GTEST_SKIP() << f.noSvfComparison;
  std::vector<std::string> arguments = {"--skip-waits"};
  for (const fs::path& svf : m_file.svf) arguments.push_back(svf.string());
  const SimSession s = PlayInto(FreshDevice(m_job), std::get<1>(GetParam()), arguments, "svf");
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
  EXPECT_EQ(Undeclared(f.name, FieldDifferences(s.state, Derived()), true), "") << SessionLogs(s);
}

INSTANTIATE_TEST_SUITE_P(Files, PlaySampleFile, ::testing::Combine(::testing::ValuesIn(kFiles), ::testing::ValuesIn(kProtocols)),
                         [](const ::testing::TestParamInfo<std::tuple<StaplFile, const char*>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

class PlayFaults : public PlayCommand, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PlayCommand::SetUp();
    m_job = Job("small");
    m_files = Generate("small", m_job);
  }
  expected::Job m_job;
  std::vector<OutputFile> m_files;
};

// The small design's files on a device of another die: the IDCODE read from reset names both
// IDCODEs, and the device never entered programming mode.
TEST_P(PlayFaults, AnotherDieIsRefusedBeforeProgramming) {
  SimDeviceOptions other = FreshDevice(m_job);
  other.deviceData = kBundle / "ddf" / "KQ3T3F8.ddf";
  const fs::path files[] = {m_files[0].stapl, m_files[0].svf[0]};
  for (const fs::path& file : files) {
    const SimSession s = PlayInto(other, GetParam(), {file.string(), "--skip-waits"}, file.extension().string().substr(1));
    ASSERT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, 1) << SessionLogs(s);
    EXPECT_NE(s.playerLog.find("the chain holds IDCODE 0F1031CF, the file expects 0F1041CF"), std::string::npos)
        << s.playerLog;
    EXPECT_NE(s.playerLog.find("nothing was played"), std::string::npos) << s.playerLog;
    EXPECT_FALSE(s.state["programming_mode_entered"].boolean) << file;
    EXPECT_TRUE(s.state["array_rows"].items.empty()) << file;
  }
}

// The verify SVF file into a fresh device: the first TDO it compares that does not match ends the
// play there with its file and line, exit 1, and the program file after it is not played.
TEST_P(PlayFaults, AnSvfTdoThatDoesNotMatchEndsThePlayAtItsLine) {
  const fs::path verify = m_files[0].svf[1], program = m_files[0].svf[0];
  ASSERT_NE(verify.string().find("_V.SVF"), std::string::npos) << verify;
  const SimSession s =
      PlayInto(FreshDevice(m_job), GetParam(), {verify.string(), program.string(), "--skip-waits"}, "mismatch");
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  EXPECT_EQ(s.playerExit, 1) << SessionLogs(s);
  const std::size_t at = s.playerLog.find(verify.string() + ":");
  ASSERT_NE(at, std::string::npos) << s.playerLog;
  const std::string rest = s.playerLog.substr(at + verify.string().size() + 1);
  ASSERT_TRUE(!rest.empty() && rest[0] >= '1' && rest[0] <= '9') << "file:line: message\n" << s.playerLog;
  EXPECT_NE(rest.find(": SDR "), std::string::npos) << s.playerLog;
  EXPECT_NE(rest.find(" TDO "), std::string::npos) << s.playerLog;
  EXPECT_TRUE(s.state["array_rows"].items.empty()) << "the program file was played after the failure";
}

// Between the command and the device: passes the bytes on both ways until the command has sent
// dropAfter bytes, then closes both connections, as a server that goes away in mid-play.
class DroppingRelay {
 public:
  DroppingRelay(int devicePort, std::size_t dropAfter) : m_devicePort(devicePort), m_dropAfter(dropAfter) {
    m_listen = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Relay(); });
  }
  ~DroppingRelay() {
    ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
  }
  int Port() const { return m_port; }

 private:
  void Relay() {
    const int client = ::accept(m_listen, nullptr, nullptr);
    if (client < 0) return;
    const int device = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_devicePort));
    if (::connect(device, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      std::size_t forwarded = 0;
      char buffer[4096];
      while (forwarded < m_dropAfter) {
        pollfd both[2] = {{client, POLLIN, 0}, {device, POLLIN, 0}};
        if (::poll(both, 2, 5000) <= 0) break;
        if (both[0].revents != 0) {
          const ssize_t n = ::recv(client, buffer, std::min(sizeof buffer, m_dropAfter - forwarded), 0);
          if (n <= 0 || ::send(device, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
          forwarded += static_cast<std::size_t>(n);
        }
        if (both[1].revents != 0) {
          const ssize_t n = ::recv(device, buffer, sizeof buffer, 0);
          if (n <= 0 || ::send(client, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
        }
      }
    }
    ::close(device);
    ::close(client);
  }

  int m_devicePort;
  std::size_t m_dropAfter;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
};

// The connection drops after the first kilobytes of PROGRAM: the command names the step it was in
// and the clocks played, and fails.
TEST_P(PlayFaults, AServerThatDropsTheConnectionFailsNamingTheStep) {
  const std::string protocol = GetParam();
  const SimSession s = RunOnSimDevice(GADRO_SIMDEVICE, [&] {
    SimDeviceOptions device = FreshDevice(m_job);
    device.protocol = protocol;
    return device;
  }(), m_scratch, [&](const std::string& port) {
    // Past the IDCODE read (a few hundred bytes) and into the first steps of PROGRAM.
    DroppingRelay relay(std::stoi(port), 6000);
    return RunGadro("play " + Quote(m_files[0].stapl.string()) + " --skip-waits --cable " + protocol + ":127.0.0.1:" +
                    std::to_string(relay.Port()));
  });
  EXPECT_EQ(s.playerExit, 1) << SessionLogs(s);
  EXPECT_NE(s.playerLog.find("small.stp: PROGRAM, step DO_"), std::string::npos) << s.playerLog;
  EXPECT_NE(s.playerLog.find(" clocks)"), std::string::npos) << s.playerLog;
  EXPECT_EQ(s.playerLog.find("passed:"), std::string::npos) << s.playerLog;
  // The session ended before PROGRAM had written every row.
  EXPECT_LT(s.state["array_rows"].items.size(), expected::Derive(m_job, kBundle, 0).rows.size()) << SessionLogs(s);
}

// Nothing listens on the port: the command says so before any clock.
TEST_P(PlayFaults, ARefusedConnectionFailsBeforeAnyClock) {
  const CommandResult run = RunGadro("play " + Quote(m_files[0].stapl.string()) + " --cable " + GetParam() +
                                     ":127.0.0.1:" + std::to_string(RefusingPort()));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("(step: connecting, after 0 clocks)"), std::string::npos) << run.out;
}

// SIGINT during PROGRAM's erase wait: the command ends the wait, returns the TAP to Run-Test/Idle,
// names the step left unfinished and fails; the device saw no scan cut short.
TEST_P(PlayFaults, SigintEndsThePlayAfterTheCurrentScan) {
  const fs::path output = m_scratch / "play.out";
  const SimSession s = RunOnSimDevice(GADRO_SIMDEVICE, [&] {
    SimDeviceOptions device = FreshDevice(m_job);
    device.protocol = GetParam();
    return device;
  }(), m_scratch, [&](const std::string& port) {
    ChildRun play({"play", "-v", m_files[0].stapl.string(), "--cable", std::string(GetParam()) + ":127.0.0.1:" + port},
                  output);
    CommandResult result;
    if (!play.Started()) return result;
    // The erase waits 25 s: once its step has begun, the play is inside that wait.
    EXPECT_TRUE(Eventually([&] { return play.Output().find("step DO_ERASE") != std::string::npos || play.Ended(); }))
        << play.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    play.Signal(SIGINT);
    EXPECT_TRUE(Eventually([&] { return play.Ended(); })) << "the play did not stop";
    const int status = play.Wait();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = play.Output();
    return result;
  });
  ASSERT_EQ(s.failure, "") << SessionLogs(s);
  EXPECT_EQ(s.playerExit, 1) << SessionLogs(s);
  EXPECT_NE(s.playerLog.find("stopped by SIGINT after "), std::string::npos) << s.playerLog;
  EXPECT_NE(s.playerLog.find("small.stp: PROGRAM, step DO_ERASE was left unfinished; the TAP is in Run-Test/Idle"),
            std::string::npos)
      << s.playerLog;
  EXPECT_TRUE(s.state["programming_mode_entered"].boolean) << SessionLogs(s);
  EXPECT_TRUE(s.state["array_rows"].items.empty()) << SessionLogs(s);
  EXPECT_TRUE(s.state["failed_checks"].items.empty()) << SessionLogs(s);
}

INSTANTIATE_TEST_SUITE_P(Protocols, PlayFaults, ::testing::ValuesIn(kProtocols));

}  // namespace
