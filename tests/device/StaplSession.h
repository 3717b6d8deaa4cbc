#pragma once
// The sample designs' STAPL files played by our STAPL player into a simulated device in this
// process: the device, its configuration for a design, loading a file, and the exit codes the
// algorithm templates declare.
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
}  // namespace exitcode

// A simulated device in this process. A copy is a second device holding the same memories.
class InProcessDevice {
 public:
  explicit InProcessDevice(const simdevice::DeviceConfig& config) : m_device(config) {}

  // Plays one action with its waits skipped (the device has no timing). Each action meets the TAP
  // in Test-Logic-Reset, as after power-up.
  stapl::PlayResult Play(const stapl::Program& program, const std::string& action) {
    simdevice::TapController tap(m_device);
    simdevice::SimJtagPort port(tap);
    stapl::PlayOptions options;
    options.action = action;
    options.skipWaits = true;
    return stapl::Play(program, options, port);
  }

  json::Value State() const {
    json::Value state;
    const std::string text = simdevice::StateToJson(m_device.State());
    json::Reader reader(text);
    EXPECT_TRUE(reader.Parse(state)) << reader.error();
    return state;
  }
  std::size_t FailedCheckCount() const { return m_device.State().failedChecks.size(); }
  // The device's memories, for a test that damages them.
  simdevice::DeviceState& Memories() { return m_device.MutableState(); }

 private:
  simdevice::FlashDevice m_device;
};

// The in-process device of gadro_simdevice's options.
inline simdevice::DeviceConfig DeviceConfigOf(const SimDeviceOptions& options) {
  simdevice::Options device;
  device.deviceData = options.deviceData.string();
  device.family = options.family;
  device.dmkFile = options.dmkFile.string();
  device.ukeyFile = options.ukeyFile.string();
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
