#pragma once
// STAPL files played by our STAPL player into simulated devices in this process (one device, or a
// chain of them): the devices, their configuration for a design, loading a file, and the exit codes
// the algorithm templates declare.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceSession.h"
#include "FlashDevice.h"
#include "JsonReader.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "StaplPlayer.h"
#include "TapController.h"

namespace devicetest {

// The exit codes of the templates' exitCodes table.
namespace exitcode {
constexpr int kIdcode = 2;    // EC_IDCODE
constexpr int kProgram = 10;  // EC_PROGRAM
constexpr int kVerify = 11;   // EC_VERIFY
constexpr int kSecurity = 14; // EC_SECURITY
}  // namespace exitcode

// Simulated devices in series in this process, in chain order (the first one's TDI is the chain's
// TDI), each with its own memories. A copy is a second chain holding the same memories.
class InProcessChain {
 public:
  explicit InProcessChain(const std::vector<simdevice::DeviceConfig>& configs) {
    for (const simdevice::DeviceConfig& config : configs) m_devices.emplace_back(config);
  }

  // Plays one action with its waits skipped (the devices have no timing). Each action meets the
  // TAPs in Test-Logic-Reset, as after power-up.
  stapl::PlayResult Play(const stapl::Program& program, const std::string& action) {
    std::vector<std::unique_ptr<simdevice::TapController>> taps;
    std::vector<simdevice::TapController*> chain;
    for (simdevice::FlashDevice& device : m_devices) {
      taps.push_back(std::make_unique<simdevice::TapController>(device));
      chain.push_back(taps.back().get());
    }
    simdevice::SimJtagPort port(chain);
    stapl::PlayOptions options;
    options.action = action;
    options.skipWaits = true;
    return stapl::Play(program, options, port);
  }

  std::size_t Size() const { return m_devices.size(); }
  json::Value State(std::size_t device) const {
    json::Value state;
    const std::string text = simdevice::StateToJson(m_devices.at(device).State());
    json::Reader reader(text);
    EXPECT_TRUE(reader.Parse(state)) << reader.error();
    return state;
  }
  std::size_t FailedCheckCount() const {
    std::size_t count = 0;
    for (const simdevice::FlashDevice& device : m_devices) count += device.State().failedChecks.size();
    return count;
  }
  // A device's memories, for a test that damages them.
  simdevice::DeviceState& Memories(std::size_t device) { return m_devices.at(device).MutableState(); }

 private:
  std::vector<simdevice::FlashDevice> m_devices;
};

// A simulated device in this process: a chain of one. A copy is a second device holding the same
// memories.
class InProcessDevice {
 public:
  explicit InProcessDevice(const simdevice::DeviceConfig& config) : m_chain({config}) {}

  stapl::PlayResult Play(const stapl::Program& program, const std::string& action) {
    return m_chain.Play(program, action);
  }
  json::Value State() const { return m_chain.State(0); }
  std::size_t FailedCheckCount() const { return m_chain.FailedCheckCount(); }
  // The device's memories, for a test that damages them.
  simdevice::DeviceState& Memories() { return m_chain.Memories(0); }

 private:
  InProcessChain m_chain;
};

// The in-process device of gadro_simdevice's options.
inline simdevice::DeviceConfig DeviceConfigOf(const SimDeviceOptions& options) {
  simdevice::Options device;
  device.deviceData = options.deviceData.string();
  device.family = options.family;
  device.dmkFile = options.dmkFile.string();
  device.ukeyFile = options.ukeyFile.string();
  device.stateInFile = options.stateIn.string();
  simdevice::DeviceConfig config;
  std::string error;
  EXPECT_TRUE(simdevice::LoadDeviceConfig(device, config, error)) << error;
  return config;
}

// A play's outcome and PRINT lines, for failure messages.
inline std::string Describe(const stapl::PlayResult& result) {
  std::ostringstream text;
  if (result.faulted) text << "runtime fault: " << result.fault.ToString();
  else text << "exit code " << result.exitCode;
  text << " after " << result.clocks << " clocks";
  for (const std::string& line : result.printed) text << "\n  PRINT " << line;
  return text.str();
}

// The program, or null after a test failure that lists the refusal's diagnostics.
inline auto LoadStapl(const fs::path& file) {
  std::vector<stapl::Diagnostic> diagnostics;
  auto program = stapl::LoadFile(file, diagnostics);
  std::string listed;
  for (const stapl::Diagnostic& d : diagnostics) listed += "\n  " + d.ToString();
  EXPECT_TRUE(program != nullptr) << file << " is refused:" << listed;
  return program;
}

inline std::vector<std::string> ActionNames(const stapl::Program& program) {
  std::vector<std::string> names;
  for (const stapl::ActionInfo& action : stapl::Actions(program)) names.push_back(action.name);
  return names;
}

}  // namespace devicetest
