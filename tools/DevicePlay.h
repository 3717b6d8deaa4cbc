#pragma once
// `gadro check --play`: one action of a loaded STAPL program played into simulated devices of
// bundled dies (one device, or the devices of a chain file in series), fresh or started from saved
// states, then the program's own VERIFY action where the action programs, and what each device
// then holds. Keys are only ever reported as set or not set.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Bundle.h"
#include "StaplPlayer.h"

namespace gadrotool {

// When the program's VERIFY action follows the action.
enum class VerifyAfter {
  Programming,  // after PROGRAM, PROGRAM_NVM, PROGRAM_FROM and any action that programs a device
  Always,
  Never,
};

struct PlayRequest {
  std::string action;
  VerifyAfter verify = VerifyAfter::Programming;
  // Once per device in chain order (the first one nearest TDI); empty: the dies of the file's notes.
  std::vector<std::string> dies;
  // State files the devices start from, once per device in chain order; empty: fresh devices.
  std::vector<std::string> statesIn;
  std::string dmkFile;  // key files of keys a single device holds before the play; empty: none
  std::string ukeyFile;
  stapl::PlayLimits limits;  // of the action's play and of the VERIFY after it, each
};

// What a device holds after the play.
struct HeldState {
  unsigned arrayRows = 0;
  unsigned encryptedRows = 0;
  bool lockRow = false;
  bool lockRowEncrypted = false;
  std::optional<std::string> userRow;  // 32 hexadecimal digits
  std::optional<std::string> usercode;
  std::optional<std::string> lockBits;  // "#0101..." as the user lock register holds them
  std::vector<std::pair<unsigned, std::string>> fromPages;  // programmed pages (not erased), hex
  struct NvmPage {
    std::uint64_t address = 0;
    unsigned protect = 0;
    bool encrypted = false;
  };
  std::vector<NvmPage> nvmPages;
  bool passKeySet = false;  // UKEY
  bool aesKeySet = false;   // DMK
  struct Failure {
    std::string check, instruction, detail;
  };
  std::vector<Failure> failedChecks;  // found in this play (not those a saved state brought along)
};

struct DeviceReport {
  std::string name;  // the device's name in the file's chain notes ("DEV7"); empty: a single device
  std::string die;
  std::string family;
  std::string stateIn;  // the state file it started from; empty: a fresh device
  HeldState held;
};

struct PlayReport {
  std::vector<DeviceReport> devices;  // in chain order, the first one nearest TDI
  stapl::PlayResult action;
  std::optional<stapl::PlayResult> verify;  // set when VERIFY was played after the action
  bool programmed = false;  // the action programmed a memory of a device

  // The action exited 0 without a fault, no device found a fault, and the verify (when played) passed.
  bool Passed() const;
};

// A problem with the request, not with the file (an unknown die or action, a key or state file,
// a number of --die or --state-in that is not the file's number of devices): exit status 2.
class PlayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PlayError.
PlayReport PlayIntoDevices(const stapl::Program& program, const std::string& fileName, const PlayRequest& request,
                           const std::vector<BundleDie>& dies);

}  // namespace gadrotool
