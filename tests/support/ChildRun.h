#pragma once
// The gadro command started as a child process that the test can watch, signal and wait for, its
// standard output and error going to a file. A child still running when the object goes is killed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ReadWholeFile.h"

class ChildRun {
 public:
  ChildRun(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile)
      : m_outputFile(outputFile) {
    m_pid = ::fork();
    if (m_pid == 0) {
      const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (output < 0) _exit(126);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
      const std::string program = GADRO_BINARY_DIR "/tools/gadro";
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~ChildRun() {
    if (m_pid > 0 && !m_waited) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  void Signal(int signal) const { ::kill(m_pid, signal); }
  // The wait status of waitpid.
  int Wait() {
    if (!m_waited) {
      while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
      }
      m_waited = true;
    }
    return m_status;
  }
  std::string Output() const { return ReadWholeFile(m_outputFile); }
  // Whether the child has ended, without waiting for it.
  bool Ended() {
    if (!m_waited && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_waited = true;
    return m_waited;
  }

 private:
  std::filesystem::path m_outputFile;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_waited = false;
};

// Checks condition every millisecond until it holds, for at most a minute: a bound on a test that
// would otherwise hang, not a measure of speed.
inline bool Eventually(const std::function<bool()>& condition) {
  for (int wait = 0; wait < 60000; ++wait) {
    if (condition()) return true;
    ::usleep(1000);
  }
  return condition();
}
