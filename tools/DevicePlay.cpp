#include "DevicePlay.h"

#include <algorithm>

#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "TapController.h"

namespace gadrotool {

namespace {

std::string NoteValue(const stapl::Program& program, const std::string& key) {
  for (const auto& [name, text] : stapl::Notes(program)) {
    if (name == key) return text;
  }
  return std::string();
}

bool HasAction(const stapl::Program& program, const std::string& name) {
  const auto& actions = stapl::Actions(program);
  return std::any_of(actions.begin(), actions.end(), [&](const stapl::ActionInfo& a) { return a.name == name; });
}

const BundleDie& ChooseDie(const stapl::Program& program, const std::string& fileName,
                           const std::vector<BundleDie>& dies, const std::string& die) {
  if (!die.empty()) {
    for (const BundleDie& candidate : dies) {
      if (candidate.name == die) return candidate;
    }
    throw PlayError("--die " + die + ": no such die in the bundle");
  }
  std::string idcode = NoteValue(program, "IDCODE");
  if (!idcode.empty() && idcode.front() == '$') idcode.erase(0, 1);
  if (idcode.empty()) throw PlayError(fileName + ": no IDCODE note to find the die by; name it with --die");
  const std::vector<const BundleDie*> found = DiesWithIdcode(dies, idcode);
  if (found.empty()) throw PlayError(fileName + ": no die of the bundle has IDCODE " + idcode + "; name it with --die");
  // The IDCODE does not tell them apart: taking the first would play another die without a word.
  if (found.size() > 1) {
    std::string names;
    for (std::size_t i = 0; i < found.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i]->name;
    }
    throw PlayError(fileName + ": the dies " + names + " of the bundle have IDCODE " + idcode +
                    "; name the one to simulate with --die");
  }
  return *found.front();
}

HeldState Held(const simdevice::DeviceState& state) {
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
  for (const simdevice::FailedCheck& failed : state.failedChecks) {
    held.failedChecks.push_back({failed.check, failed.instruction, failed.detail});
  }
  return held;
}

}  // namespace

bool PlayReport::Passed() const {
  const auto passed = [](const stapl::PlayResult& result) { return !result.faulted && result.exitCode == 0; };
  return passed(action) && held.failedChecks.empty() && (!verify || passed(*verify));
}

PlayReport PlayIntoDevice(const stapl::Program& program, const std::string& fileName, const PlayRequest& request,
                          const std::vector<BundleDie>& dies, const std::string& die) {
  if (!HasAction(program, request.action)) {
    std::string names;
    for (const stapl::ActionInfo& action : stapl::Actions(program)) names += (names.empty() ? "" : ", ") + action.name;
    throw PlayError(fileName + ": no ACTION " + request.action + " (the file has " + names + ")");
  }
  const BundleDie& chosen = ChooseDie(program, fileName, dies, die);
  simdevice::Options options;
  options.deviceData = chosen.deviceDataFile;
  options.family = chosen.family;
  options.dmkFile = request.dmkFile;
  options.ukeyFile = request.ukeyFile;
  simdevice::DeviceConfig config;
  std::string error;
  if (!simdevice::LoadDeviceConfig(options, config, error)) throw PlayError(error);

  simdevice::FlashDevice device(config);
  simdevice::TapController tap(device);
  simdevice::SimJtagPort port(tap);
  PlayReport report;
  report.die = chosen.name;
  report.family = chosen.family;
  stapl::PlayOptions play;
  play.action = request.action;
  play.skipWaits = true;  // the simulated device keeps no time
  report.action = stapl::Play(program, play, port);
  if (request.verify && request.action != "VERIFY" && HasAction(program, "VERIFY")) {
    play.action = "VERIFY";
    report.verify = stapl::Play(program, play, port);
  }
  report.held = Held(device.State());
  return report;
}

}  // namespace gadrotool
