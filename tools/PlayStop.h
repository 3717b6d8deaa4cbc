#pragma once
// SIGINT and SIGTERM during `gadro play`: the first one asks the play to stop after the scan in
// progress (a device left in the middle of a scan or with its TAP anywhere but Run-Test/Idle may
// hold a half-written row); a second one ends the command at once, as without this object.
#include <atomic>

namespace gadrotool {

class PlayStop {
 public:
  PlayStop();
  ~PlayStop();
  PlayStop(const PlayStop&) = delete;
  PlayStop& operator=(const PlayStop&) = delete;

  const std::atomic<bool>* Flag() const;
  // The signal that asked for the stop, 0 while none did.
  int Signal() const;
};

}  // namespace gadrotool
