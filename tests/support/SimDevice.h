#pragma once
// Plays files into the simulated device: starts gadro_simdevice on a scratch folder, waits for the
// port it listens on, runs one player session against it (OpenOCD playing SVF files, or any command
// that speaks remote_bitbang or XVC), and reads the state the device dumps when the player
// disconnects.
// Every wait is bounded, and a device that does not stop by itself is ended.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "JsonReader.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"

extern char** environ;

struct SimDeviceOptions {
  std::filesystem::path deviceData;  // the die's .ddf
  std::string family;
  std::filesystem::path dmkFile;   // a design key the device holds from the start; empty: none
  std::filesystem::path ukeyFile;  // a pass key the device holds from the start; empty: none
  std::filesystem::path stateIn;   // a state file the device starts from; empty: a fresh device
  int timeoutSeconds = 240;
  std::string protocol;  // "xvc": the Xilinx Virtual Cable; empty: remote_bitbang
  // The devices after this one of a chain, in chain order; only their device
  // data, family and key files count.
  std::vector<SimDeviceOptions> moreDevices;
};

struct SimSession {
  std::string failure;  // why the session could not run at all; empty when it ran
  int playerExit = -1;
  std::string playerLog;
  int deviceExit = -1;
  double deviceCpuSeconds = 0;  // user and system time the device took
  double deviceSessionCpuSeconds = -1;  // of that, until the player left (before the state files); -1: unknown
  std::string deviceLog;
  json::Value state;
  bool stateRead = false;
  std::vector<json::Value> moreStates;  // of the devices after the first of a chain, in chain order
};

namespace simdevice_detail {

inline bool WaitForExit(pid_t pid, int& exitCode, std::chrono::milliseconds limit, double* cpuSeconds = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (cpuSeconds != nullptr)
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      return true;
    }
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace simdevice_detail

// simulator: the gadro_simdevice program; scratch: an existing folder of this session's own; player:
// runs the session against the device's port (its exit code and output are the session's).
inline SimSession RunOnSimDevice(const std::string& simulator, const SimDeviceOptions& options,
                                 const std::filesystem::path& scratch,
                                 const std::function<CommandResult(const std::string& port)>& player) {
  namespace fs = std::filesystem;
  using namespace std::chrono_literals;
  SimSession session;
  const fs::path portFile = scratch / "device.port";
  const fs::path stateFile = scratch / "device.state.json";
  const fs::path deviceLog = scratch / "device.log";
  const fs::path cpuFile = scratch / "device.cpu";
  fs::remove(portFile);
  fs::remove(stateFile);
  fs::remove(cpuFile);

  std::vector<std::string> args = {simulator,       "--device-data", options.deviceData.string(),
                                   "--port-file",   portFile.string(), "--state", stateFile.string(),
                                   "--timeout",     std::to_string(options.timeoutSeconds),
                                   "--session-cpu", cpuFile.string()};
  if (!options.family.empty()) args.insert(args.end(), {"--family", options.family});
  if (!options.dmkFile.empty()) args.insert(args.end(), {"--dmk-file", options.dmkFile.string()});
  if (!options.ukeyFile.empty()) args.insert(args.end(), {"--ukey-file", options.ukeyFile.string()});
  if (!options.stateIn.empty()) args.insert(args.end(), {"--state-in", options.stateIn.string()});
  if (!options.protocol.empty()) args.insert(args.end(), {"--protocol", options.protocol});
  std::vector<fs::path> moreStateFiles;
  for (const SimDeviceOptions& device : options.moreDevices) {
    moreStateFiles.push_back(scratch / ("device" + std::to_string(moreStateFiles.size() + 2) + ".state.json"));
    fs::remove(moreStateFiles.back());
    args.insert(args.end(), {"--device-data", device.deviceData.string(), "--state", moreStateFiles.back().string()});
    if (!device.family.empty()) args.insert(args.end(), {"--family", device.family});
    if (!device.dmkFile.empty()) args.insert(args.end(), {"--dmk-file", device.dmkFile.string()});
    if (!device.ukeyFile.empty()) args.insert(args.end(), {"--ukey-file", device.ukeyFile.string()});
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, deviceLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, simulator.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    session.failure = "cannot start " + simulator;
    return session;
  }

  // The device writes its port file by renaming a finished one, so a present file is complete.
  std::string port;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (port.empty() && std::chrono::steady_clock::now() < deadline) {
    int exitCode = -1;
    if (simdevice_detail::WaitForExit(pid, exitCode, 0ms)) {
      session.deviceExit = exitCode;
      session.deviceLog = ReadWholeFile(deviceLog);
      session.failure = "the device stopped before it listened (exit code " + std::to_string(exitCode) + ")";
      return session;
    }
    const std::string text = ReadWholeFile(portFile);
    if (!text.empty() && text.find_first_not_of("0123456789\n") == std::string::npos) port = text;
    else std::this_thread::sleep_for(10ms);
  }
  while (!port.empty() && port.back() == '\n') port.pop_back();
  if (port.empty()) {
    kill(pid, SIGKILL);
    simdevice_detail::WaitForExit(pid, session.deviceExit, 5s);
    session.failure = "the device wrote no port file within 30 s";
    return session;
  }

  const CommandResult run = player(port);
  session.playerExit = run.exitCode;
  session.playerLog = run.out;

  // The player has disconnected (or died): the device writes its state and stops by itself.
  if (!simdevice_detail::WaitForExit(pid, session.deviceExit, 60s, &session.deviceCpuSeconds)) {
    kill(pid, SIGKILL);
    simdevice_detail::WaitForExit(pid, session.deviceExit, 5s);
    session.failure = "the device did not stop within 60 s of the end of the player's session";
  }
  session.deviceLog = ReadWholeFile(deviceLog);
  const std::string cpuText = ReadWholeFile(cpuFile);
  if (!cpuText.empty()) session.deviceSessionCpuSeconds = std::strtod(cpuText.c_str(), nullptr);
  const std::string stateText = ReadWholeFile(stateFile);
  json::Reader reader(stateText);
  session.stateRead = !stateText.empty() && reader.Parse(session.state);
  if (!session.stateRead && session.failure.empty())
    session.failure = "no readable device state (" + (stateText.empty() ? std::string("no file") : reader.error()) + ")";
  for (const fs::path& file : moreStateFiles) {
    const std::string text = ReadWholeFile(file);
    json::Reader more(text);
    session.moreStates.emplace_back();
    if ((text.empty() || !more.Parse(session.moreStates.back())) && session.failure.empty())
      session.failure = "no readable state of " + file.filename().string();
  }
  return session;
}

// One OpenOCD session that plays the SVF files in order.
inline SimSession PlayOnSimDevice(const std::string& simulator, const SimDeviceOptions& options,
                                  const std::vector<std::filesystem::path>& svfFiles,
                                  const std::filesystem::path& scratch) {
  return RunOnSimDevice(simulator, options, scratch, [&](const std::string& port) {
    std::string command = "timeout " + std::to_string(options.timeoutSeconds + 30) +
                          " openocd -c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1'"
                          " -c 'remote_bitbang port " + port + "' -c 'transport select jtag'"
                          " -c 'jtag newtap chip tap -irlen 8' -c init";
    for (const std::filesystem::path& svf : svfFiles) command += " -c " + Quote("svf -quiet {" + svf.string() + "}");
    return RunCommand(command + " -c shutdown");
  });
}
