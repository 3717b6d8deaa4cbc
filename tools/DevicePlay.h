#pragma once
// `gadro check --play`: one action of a loaded STAPL program played into a fresh simulated device
// of a bundled die, then the program's own VERIFY action, and what the device then holds. Keys are
// only ever reported as set or not set.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Bundle.h"
#include "StaplPlayer.h"

namespace gadrotool {

struct PlayRequest {
  std::string action;
  bool verify = true;    // play the program's VERIFY action afterwards, when it has one
  std::string dmkFile;   // key files of keys the device holds before the play; empty: none
  std::string ukeyFile;
};

// What the device holds after the play.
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
  std::vector<Failure> failedChecks;
};

struct PlayReport {
  std::string die;
  std::string family;
  stapl::PlayResult action;
  std::optional<stapl::PlayResult> verify;  // set when VERIFY was played after the action
  HeldState held;

  // The action exited 0 without a fault, the device found no fault, and the verify (when played) passed.
  bool Passed() const;
};

// A problem with the request, not with the file (an unknown die or action, a key file): exit status 2.
class PlayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// die is the bundled die to simulate; empty: the die whose IDCODE the program's "IDCODE" note names.
// Throws PlayError.
PlayReport PlayIntoDevice(const stapl::Program& program, const std::string& fileName, const PlayRequest& request,
                          const std::vector<BundleDie>& dies, const std::string& die);

}  // namespace gadrotool
