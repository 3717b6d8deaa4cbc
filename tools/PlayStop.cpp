#include "PlayStop.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace gadrotool {

namespace {

std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};
struct sigaction g_previous[2];
const int kSignals[2] = {SIGINT, SIGTERM};

void AskToStop(int signal) {
  g_signal.store(signal);
  g_stop.store(true);
  static const char kNote[] = "\ngadro play: stopping after the scan in progress (a second signal ends it at once)\n";
  const ssize_t written = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  (void)written;
}

}  // namespace

PlayStop::PlayStop() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = AskToStop;
  sigemptyset(&action.sa_mask);
  // The cable's reads and writes go on; SA_RESETHAND leaves the second signal to its default.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

PlayStop::~PlayStop() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

const std::atomic<bool>* PlayStop::Flag() const { return &g_stop; }

int PlayStop::Signal() const { return g_signal.load(); }

}  // namespace gadrotool
