#pragma once
// A program run as a child process under an address-space limit and a CPU-time limit, with its peak
// memory (the child's rusage) and its wall time measured, its standard output and error going to
// a file.
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ReadWholeFile.h"

struct MeasuredResult {
  int exitCode = -1;   // -1 when the child ended by a signal
  int signal = 0;      // that signal
  std::string out;     // standard output and standard error together
  long peakKb = 0;     // maximum resident set size: at least the parent's when it forked
  double seconds = 0;  // wall time
};

// A sanitizer reserves far more address space than any limit a test would set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressLimitApplies = false;
#else
inline constexpr bool kAddressLimitApplies = true;
#endif

// program with arguments; addressSpaceBytes 0: no address-space limit. A run past cpuSeconds of CPU
// time ends by SIGXCPU, and one that waits 30 s longer by SIGALRM, so that a run that would not stop
// fails instead of hanging.
inline MeasuredResult RunMeasured(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& outputFile, rlim_t addressSpaceBytes, rlim_t cpuSeconds = 60) {
  MeasuredResult result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0) _exit(126);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    if (addressSpaceBytes > 0 && kAddressLimitApplies) {
      const struct rlimit space = {addressSpaceBytes, addressSpaceBytes};
      if (::setrlimit(RLIMIT_AS, &space) != 0) _exit(125);
    }
    const struct rlimit cpu = {cpuSeconds, cpuSeconds + 5};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::alarm(static_cast<unsigned>(cpuSeconds + 30));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.out = ReadWholeFile(outputFile);
  return result;
}
