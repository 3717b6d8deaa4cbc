// Each cable client against the real gadro-simdevice server on loopback: the die's IDCODE read
// through the TAP driver, and a sample design's PROGRAM then VERIFY over one connection, which must
// leave the device exactly as the same two actions played into a device in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Cable.h"
#include "CablePort.h"
#include "FlashDevice.h"
#include "Options.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"
#include "SimDevice.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "StaplPlayer.h"
#include "TapController.h"
#include "TapDriver.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = GADRO_SOURCE_DIR;
const fs::path kDdf = kSource / "examples" / "devicedata" / "ddf" / "KQ4T2F6.ddf";  // the small design's die
constexpr std::chrono::milliseconds kTimeout{10000};

struct Protocol {
  const char* name;       // the cable kind in the cable string
  const char* simdevice;  // gadro-simdevice --protocol
};

void PrintTo(const Protocol& protocol, std::ostream* out) { *out << protocol.name; }

const Protocol kProtocols[] = {
    {"remote_bitbang", "remote_bitbang"},
    {"xvc", "xvc"},
};

// The IDCODE line of the device data file, as the die's documentation gives it.
std::uint32_t DieIdcode(const fs::path& ddf) {
  const std::string text = ReadWholeFile(ddf);
  const std::size_t at = text.find("\nIDCODE ");
  EXPECT_NE(at, std::string::npos) << ddf;
  return static_cast<std::uint32_t>(std::stoul(text.substr(at + 8, 8), nullptr, 16));
}

class CableSession : public ::testing::TestWithParam<Protocol> {
 protected:
  CableSession()
      : m_scratch(fs::path(GADRO_BINARY_DIR) / "tests" / "cable" / "out" /
                  (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 40) +
                   GetParam().name)) {}

  // Runs the player on the device served over this test's protocol.
  SimSession Run(const std::function<void(cable::Cable&)>& player) {
    SimDeviceOptions options;
    options.deviceData = kDdf;
    options.family = "ORVANE";
    options.timeoutSeconds = 60;
    options.protocol = GetParam().simdevice;
    return RunOnSimDevice(GADRO_SIMDEVICE, options, m_scratch.Folder(), [&](const std::string& port) {
      CommandResult result;
      try {
        std::unique_ptr<cable::Cable> cable =
            cable::OpenCable(std::string(GetParam().name) + ":127.0.0.1:" + port, kTimeout);
        player(*cable);
        result.exitCode = 0;
      } catch (const cable::CableError& error) {
        result.out = error.what();
        result.exitCode = 1;
      }
      return result;
    });
  }

  ScratchFolder m_scratch;
};

TEST_P(CableSession, IdcodeReadThroughTheTapDriverIsTheDies) {
  std::uint64_t idcode = 0;
  const SimSession session = Run([&](cable::Cable& cable) {
    cable::CablePort port(cable);
    stapl::TapDriver tap(port);
    // After the reset clocks the device selects IDCODE: a data scan reads it.
    const std::uint64_t zeros[1] = {0};
    tap.Shift(false, zeros, 32, &idcode, stapl::TapState::Idle);
  });
  ASSERT_TRUE(session.failure.empty()) << session.failure << "\n" << session.deviceLog;
  ASSERT_EQ(session.playerExit, 0) << session.playerLog;
  EXPECT_EQ(session.deviceExit, 0) << session.deviceLog;
  EXPECT_EQ(idcode, DieIdcode(kDdf)) << std::hex << idcode;
}

TEST_P(CableSession, LongScanComesBackDelayedByTheIdcodeRegister) {
  // Longer than several XVC commands and than a send piece of either cable: TDO is the IDCODE, then
  // TDI as it went in, 32 clocks later.
  constexpr std::uint32_t kBits = 100003;
  std::vector<std::uint64_t> tdi((kBits + 63) / 64), tdo(tdi.size());
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  for (std::uint64_t& word : tdi) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    word = seed;
  }
  const SimSession session = Run([&](cable::Cable& cable) {
    cable::CablePort port(cable);
    stapl::TapDriver tap(port);
    tap.Shift(false, tdi.data(), kBits, tdo.data(), stapl::TapState::Idle);
  });
  ASSERT_TRUE(session.failure.empty()) << session.failure << "\n" << session.deviceLog;
  ASSERT_EQ(session.playerExit, 0) << session.playerLog;
  const auto bit = [](const std::vector<std::uint64_t>& words, std::uint32_t i) { return (words[i / 64] >> (i % 64)) & 1; };
  EXPECT_EQ(tdo[0] & 0xFFFFFFFFU, DieIdcode(kDdf));
  std::uint32_t wrong = 0, firstWrong = 0;
  for (std::uint32_t i = 32; i < kBits; ++i) {
    if (bit(tdo, i) != bit(tdi, i - 32) && wrong++ == 0) firstWrong = i;
  }
  EXPECT_EQ(wrong, 0u) << "first at bit " << firstWrong;
  EXPECT_EQ(tdo.back() >> (kBits % 64), 0u) << "bits past the scan";
}

TEST_P(CableSession, FrequencyIsNeverFasterThanAsked) {
  std::vector<std::uint32_t> taken;
  const SimSession session = Run([&](cable::Cable& cable) {
    for (const std::uint32_t hz : {4000000u, 3000000u, 1u}) taken.push_back(cable.SetFrequency(hz));
  });
  ASSERT_TRUE(session.failure.empty()) << session.failure << "\n" << session.deviceLog;
  ASSERT_EQ(session.playerExit, 0) << session.playerLog;
  // XVC sends the period in ns rounded up (the simulated device takes any); remote_bitbang has no
  // clock to set.
  const std::vector<std::uint32_t> expected =
      std::string(GetParam().name) == "xvc" ? std::vector<std::uint32_t>{4000000, 2994011, 1} : std::vector<std::uint32_t>{0, 0, 0};
  EXPECT_EQ(taken, expected);
}

TEST_P(CableSession, ProgramThenVerifyLeavesTheDeviceAsTheInProcessPlay) {
  const fs::path stapl = m_scratch.Folder() / "small.stp";
  const CommandResult generated = RunGadro("generate " + Quote((kSource / "examples" / "designs" / "small" / "job.toml").string()) +
                                           " -o " + Quote(stapl.string()));
  ASSERT_EQ(generated.exitCode, 0) << generated.out;
  std::vector<stapl::Diagnostic> diagnostics;
  const auto program = stapl::LoadFile(stapl, diagnostics);
  ASSERT_NE(program, nullptr) << (diagnostics.empty() ? "" : diagnostics.front().ToString());
  const std::vector<std::string> actions = {"PROGRAM", "VERIFY"};

  // The same actions in this process, each meeting the TAP after power-up.
  simdevice::Options deviceOptions;
  deviceOptions.deviceData = kDdf.string();
  deviceOptions.family = "ORVANE";
  simdevice::DeviceConfig config;
  std::string error;
  ASSERT_TRUE(simdevice::LoadDeviceConfig(deviceOptions, config, error)) << error;
  simdevice::FlashDevice device(config);
  std::vector<stapl::PlayResult> inProcess;
  for (const std::string& action : actions) {
    simdevice::TapController tap(device);
    simdevice::SimJtagPort port(tap);
    inProcess.push_back(stapl::Play(*program, {action, {}, {}, true}, port));
  }

  std::vector<stapl::PlayResult> overCable;
  std::uint64_t portClocks = 0;
  const SimSession session = Run([&](cable::Cable& cable) {
    cable::CablePort port(cable);
    for (const std::string& action : actions) overCable.push_back(stapl::Play(*program, {action, {}, {}, true}, port));
    cable.Flush();
    portClocks = port.Clocks();
  });
  ASSERT_TRUE(session.failure.empty()) << session.failure << "\n" << session.deviceLog;
  ASSERT_EQ(session.playerExit, 0) << session.playerLog;
  EXPECT_EQ(session.deviceExit, 0) << session.deviceLog;
  ASSERT_EQ(overCable.size(), actions.size());
  std::uint64_t clocks = 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(actions[i]);
    EXPECT_FALSE(overCable[i].faulted) << overCable[i].fault.ToString();
    EXPECT_EQ(inProcess[i].exitCode, 0);
    EXPECT_EQ(overCable[i].exitCode, inProcess[i].exitCode);
    EXPECT_EQ(overCable[i].printed, inProcess[i].printed);
    EXPECT_EQ(overCable[i].clocks, inProcess[i].clocks);
    clocks += overCable[i].clocks;
  }
  EXPECT_EQ(portClocks, clocks);
  // The device wrote its state at the end of the session; the in-process device's, written the same
  // way, must be the same text.
  ASSERT_TRUE(session.stateRead);
  const std::string served = ReadWholeFile(m_scratch.Folder() / "device.state.json");
  const std::string expected = simdevice::StateToJson(device.State());
  const auto differ = std::mismatch(served.begin(), served.end(), expected.begin(), expected.end());
  EXPECT_TRUE(served == expected) << "the states differ from offset " << (differ.first - served.begin()) << ": "
                                  << served.substr(differ.first - served.begin(), 80) << " | "
                                  << expected.substr(differ.second - expected.begin(), 80);
}

INSTANTIATE_TEST_SUITE_P(Protocols, CableSession, ::testing::ValuesIn(kProtocols),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
