#include "DevicePlay.h"

#include <algorithm>
#include <memory>

#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "Suggest.h"
#include "TapController.h"

namespace gadrotool {

namespace {

bool HasAction(const stapl::Program& program, const std::string& name) {
  const auto& actions = stapl::Actions(program);
  return std::any_of(actions.begin(), actions.end(), [&](const stapl::ActionInfo& a) { return a.name == name; });
}

std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A device as the file's notes name it: a chain file has "IDCODE_<name>" (and "DEVICE_<name>", the
// die) for each device in chain order, a single-device file one "IDCODE".
struct NotedDevice {
  std::string name;  // empty for the single device
  std::string idcode;
  std::string die;  // empty when the notes do not name it
};

std::string WithoutDollar(std::string idcode) {
  if (!idcode.empty() && idcode.front() == '$') idcode.erase(0, 1);
  return idcode;
}

std::vector<NotedDevice> NotedDevices(const stapl::Program& program) {
  const auto& notes = stapl::Notes(program);
  const std::string prefix = "IDCODE_";
  std::vector<NotedDevice> devices;
  for (const auto& [key, text] : notes) {
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) {
      devices.push_back({key.substr(prefix.size()), WithoutDollar(text), std::string()});
    }
  }
  for (NotedDevice& device : devices) {
    for (const auto& [key, text] : notes) {
      if (key == "DEVICE_" + device.name) device.die = text;
    }
  }
  if (devices.empty()) {
    for (const auto& [key, text] : notes) {
      if (key == "IDCODE") devices.push_back({std::string(), WithoutDollar(text), std::string()});
    }
  }
  return devices;
}

const BundleDie* DieNamed(const std::vector<BundleDie>& dies, const std::string& name) {
  for (const BundleDie& candidate : dies) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

std::string NoteName(const NotedDevice& device, const char* kind) {
  return device.name.empty() ? std::string(kind) : std::string(kind) + "_" + device.name;
}

// The die of one device: --die when given, else the die that the file's notes name, else the die
// of the noted IDCODE.
const BundleDie& ChooseDie(const NotedDevice* noted, const std::string& fileName, const std::vector<BundleDie>& dies,
                           const std::string& die) {
  if (!die.empty()) {
    if (const BundleDie* found = DieNamed(dies, die)) return *found;
    std::vector<std::string> names;
    for (const BundleDie& candidate : dies) names.push_back(candidate.name);
    throw PlayError("--die " + die + ": no such die in the bundle" + DidYouMean(die, names) +
                    "; 'gadro list' lists the dies");
  }
  if (noted == nullptr || noted->idcode.empty()) {
    throw PlayError(fileName + ": no IDCODE note to find the die by; name it with --die");
  }
  const std::string idcode = noted->idcode;
  if (!noted->die.empty()) {
    const BundleDie* named = DieNamed(dies, noted->die);
    if (named == nullptr) {
      throw PlayError(fileName + ": note " + NoteName(*noted, "DEVICE") + " names the die " + noted->die +
                      ", which the bundle does not have; name the die to simulate with --die");
    }
    if (DiesWithIdcode({*named}, idcode).empty()) {
      throw PlayError(fileName + ": note " + NoteName(*noted, "DEVICE") + " names the die " + noted->die +
                      ", whose IDCODE is " + named->idcode + ", but note " + NoteName(*noted, "IDCODE") + " says " +
                      idcode);
    }
    return *named;
  }
  const std::vector<const BundleDie*> found = DiesWithIdcode(dies, idcode);
  const std::string where = noted->name.empty() ? std::string() : " (device " + noted->name + ")";
  if (found.empty()) {
    throw PlayError(fileName + ": no die of the bundle has IDCODE " + idcode + where + "; name it with --die");
  }
  // The IDCODE does not tell them apart: taking the first would play another die without a word.
  if (found.size() > 1) {
    std::string names;
    for (std::size_t i = 0; i < found.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i]->name;
    }
    throw PlayError(fileName + ": the dies " + names + " of the bundle have IDCODE " + idcode + where +
                    "; name the one to simulate with --die");
  }
  return *found.front();
}

bool NamedAsProgramming(const std::string& action) {
  return action == "PROGRAM" || action == "PROGRAM_NVM" || action == "PROGRAM_FROM";
}

// failedBefore: the failed checks the device held when the play began, which are not this play's.
HeldState Held(const simdevice::DeviceState& state, std::size_t failedBefore) {
  HeldState held;
  for (const auto& [address, row] : state.arrayRows) {
    ++held.arrayRows;
    if (row.encrypted) ++held.encryptedRows;
  }
  if (state.rlock) {
    held.lockRow = true;
    held.lockRowEncrypted = state.rlock->encrypted;
  }
  if (state.urow) held.userRow = simdevice::HexDigits(*state.urow, 32);
  if (state.ulock) {
    held.usercode = simdevice::HexDigits(state.ulock->usercode, 8);
    std::string bits = "#";
    for (unsigned i = state.ulockLockBits; i-- > 0;) bits.push_back(((state.ulock->lockBits >> i) & 1U) != 0 ? '1' : '0');
    held.lockBits = bits;
  }
  const simdevice::Bits128 erased{~std::uint64_t{0}, ~std::uint64_t{0}};
  for (unsigned page = 0; page < state.fromPages.size(); ++page) {
    if (state.fromPages[page] != erased) held.fromPages.emplace_back(page, simdevice::HexDigits(state.fromPages[page], 32));
  }
  for (const auto& [number, page] : state.nvmPages) {
    held.nvmPages.push_back({static_cast<std::uint64_t>(number) * 256, page.protect, page.encrypted});
  }
  held.passKeySet = state.ukey.has_value();
  held.aesKeySet = state.dmk.has_value();
  for (std::size_t i = failedBefore; i < state.failedChecks.size(); ++i) {
    const simdevice::FailedCheck& failed = state.failedChecks[i];
    held.failedChecks.push_back({failed.check, failed.instruction, failed.detail});
  }
  return held;
}

}  // namespace

bool PlayReport::Passed() const {
  const auto passed = [](const stapl::PlayResult& result) { return !result.faulted && result.exitCode == 0; };
  const bool devicesFine = std::all_of(devices.begin(), devices.end(),
                                       [](const DeviceReport& device) { return device.held.failedChecks.empty(); });
  return passed(action) && devicesFine && (!verify || passed(*verify));
}

PlayReport PlayIntoDevices(const stapl::Program& program, const std::string& fileName, const PlayRequest& request,
                           const std::vector<BundleDie>& dies) {
  if (!HasAction(program, request.action)) {
    std::string names;
    std::vector<std::string> actions;
    for (const stapl::ActionInfo& action : stapl::Actions(program)) {
      names += (names.empty() ? "" : ", ") + action.name;
      actions.push_back(action.name);
    }
    throw PlayError(fileName + ": no ACTION " + request.action + " (the file has " + names + ")" +
                    DidYouMean(request.action, actions));
  }
  if (request.verify == VerifyAfter::Always) {
    if (request.action == "VERIFY") throw PlayError("--verify: the action played is VERIFY itself");
    if (!HasAction(program, "VERIFY")) throw PlayError("--verify: " + fileName + " has no ACTION VERIFY");
  }
  const std::vector<NotedDevice> noted = NotedDevices(program);
  const std::size_t count = !noted.empty() ? noted.size() : std::max<std::size_t>(request.dies.size(), 1);
  const std::string devicesText =
      noted.size() > 1 ? "its chain notes name " + Plural(count, "device") : "it is for one device";
  if (!request.dies.empty() && request.dies.size() != count) {
    throw PlayError(fileName + ": " + (noted.empty() ? std::string("--die") : devicesText + ", --die") + " is given " +
                    Plural(request.dies.size(), "time") + "; give it once per device, in chain order");
  }
  if (!request.statesIn.empty() && request.statesIn.size() != count) {
    throw PlayError(fileName + ": " + (noted.empty() ? "it plays into " + Plural(count, "device") : devicesText) +
                    ", --state-in is given " + Plural(request.statesIn.size(), "time") +
                    "; give it once per device, in chain order");
  }
  if (count > 1 && (!request.dmkFile.empty() || !request.ukeyFile.empty())) {
    throw PlayError(std::string(!request.dmkFile.empty() ? "--dmk-file" : "--ukey-file") + ": " + fileName +
                    " plays into " + Plural(count, "device") +
                    "; keys that devices of a chain hold come with their --state-in files");
  }

  PlayReport report;
  std::vector<simdevice::DeviceConfig> configs(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BundleDie& chosen =
        ChooseDie(i < noted.size() ? &noted[i] : nullptr, fileName, dies, request.dies.empty() ? "" : request.dies[i]);
    simdevice::Options options;
    options.deviceData = chosen.deviceDataFile;
    options.family = chosen.family;
    options.dmkFile = request.dmkFile;
    options.ukeyFile = request.ukeyFile;
    if (!request.statesIn.empty()) options.stateInFile = request.statesIn[i];
    std::string error;
    if (!simdevice::LoadDeviceConfig(options, configs[i], error)) throw PlayError(error);
    report.devices.push_back({i < noted.size() ? noted[i].name : std::string(), chosen.name, chosen.family,
                              options.stateInFile, HeldState()});
  }

  std::vector<std::unique_ptr<simdevice::FlashDevice>> devices;
  std::vector<std::unique_ptr<simdevice::TapController>> taps;
  std::vector<simdevice::TapController*> chain;
  std::vector<std::size_t> failedBefore;
  for (const simdevice::DeviceConfig& config : configs) {
    devices.push_back(std::make_unique<simdevice::FlashDevice>(config));
    taps.push_back(std::make_unique<simdevice::TapController>(*devices.back()));
    chain.push_back(taps.back().get());
    failedBefore.push_back(devices.back()->State().failedChecks.size());
  }
  const auto stores = [&devices]() {
    std::uint64_t total = 0;
    for (const auto& device : devices) total += device->StoreCount();
    return total;
  };
  simdevice::SimJtagPort port(chain);
  stapl::PlayOptions play;
  play.action = request.action;
  play.skipWaits = true;  // the simulated device keeps no time
  const std::uint64_t storesBefore = stores();
  report.action = stapl::Play(program, play, port, request.limits);
  report.programmed = stores() != storesBefore;
  const bool verifyFollows = request.verify == VerifyAfter::Always ||
                             (request.verify == VerifyAfter::Programming &&
                              (NamedAsProgramming(request.action) || report.programmed));
  if (verifyFollows && request.action != "VERIFY" && HasAction(program, "VERIFY")) {
    play.action = "VERIFY";
    report.verify = stapl::Play(program, play, port, request.limits);
  }
  for (std::size_t i = 0; i < devices.size(); ++i) report.devices[i].held = Held(devices[i]->State(), failedBefore[i]);
  return report;
}

}  // namespace gadrotool
