#pragma once
// Runs a check in a child process whose address space may grow by at most a given amount, so that
// a reader that would allocate in proportion to a huge (sparse) input fails there instead of here.
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The child's result: 0 the check held, 1 it did not, 3 the limit could not be set, -1 the
// child ended by a signal (its number in signalNumber).
inline int RunWithinMemory(long extraKb, const std::function<bool()>& check, int& signalNumber) {
  signalNumber = 0;
  const pid_t child = ::fork();
  if (child < 0) return 3;
  if (child == 0) {
    long sizeKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) sizeKb = std::stol(line.substr(7));
    }
    const rlim_t limit = static_cast<rlim_t>(sizeKb + extraKb) * 1024;
    const struct rlimit bound = {limit, limit};
    if (sizeKb == 0 || ::setrlimit(RLIMIT_AS, &bound) != 0) _exit(3);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return 3;
  if (!WIFEXITED(status)) {
    signalNumber = WTERMSIG(status);
    return -1;
  }
  return WEXITSTATUS(status);
}
