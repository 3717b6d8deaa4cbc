#pragma once
// `gadro play`: STAPL programs (their actions in order) and SVF files (each in order) played over
// one cable connection into a chain of real devices. Before anything that could program is
// shifted, the chain's IDCODEs are read from Test-Logic-Reset and compared with what every file
// expects; a mismatch ends the run with nothing programmed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChainIdcodes.h"
#include "StaplPlayer.h"
#include "SvfReader.h"

namespace gadrotool {

// One file to play, read and checked before the cable is opened.
struct PlayFile {
  std::string name;
  bool svf = false;
  std::unique_ptr<stapl::Program> program;  // STAPL
  // SVF: how many statements the file held when it was read and checked. The play reads it again,
  // a statement at a time, so that no file is ever held in memory whole.
  std::size_t svfStatements = 0;
  std::vector<ExpectedDevice> devices;      // in chain order
  double maxHz = 0;                         // the file's highest TCK rate; 0: it names none
};

struct PlaySettings {
  std::string cable;
  std::vector<std::string> actions;  // of every STAPL program, in order
  double frequency = 0;              // --frequency; 0: the files' own
  bool skipWaits = false;
  bool progress = false;             // on standard error
  bool verbose = false;              // a line on standard error as each file, action and step starts
  int timeoutMs = 10000;             // a connection or a reply that takes longer fails
};

// One action of a STAPL program, or one SVF file.
struct PlayRun {
  std::string file;
  std::string format;  // "STAPL" or "SVF"
  std::string action;  // empty for SVF
  bool finished = false;  // played to its end (exit code and result below are then the file's)
  int exitCode = 0;       // STAPL EXIT code; for SVF 0, or 1 at a TDO that does not match
  std::string failure;    // why it did not pass: a fault, a TDO mismatch, the cable, a stop
  std::vector<std::string> printed;
  std::uint64_t clocks = 0;
  double waitedSeconds = 0;
  double seconds = 0;
  bool Passed() const { return finished && exitCode == 0 && failure.empty(); }
};

struct PlayDevice {
  ExpectedDevice expected;
  std::uint32_t found = 0;
  bool read = false;     // the chain was read
  bool matches = false;
};

struct PlayOutcome {
  int status = 0;        // the command's exit status
  std::string failure;   // why the command failed, for standard error; empty when it did not
  std::vector<PlayDevice> devices;
  std::vector<PlayRun> runs;
  std::uint32_t frequencyHz = 0;  // the TCK rate the cable took last; 0: none set
  std::uint64_t clocks = 0;
  double waitedSeconds = 0;
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesReceived = 0;
  double seconds = 0;
  std::string unfinishedStep;  // after a stop: the step left unfinished
  int stopSignal = 0;
};

// Reads and checks a file; false with the problems printed as file:line: message [rule].
bool ReadPlayFile(const std::string& name, PlayFile& file, std::vector<stapl::Diagnostic>& problems);

PlayOutcome Play(const std::vector<PlayFile>& files, const PlaySettings& settings);

}  // namespace gadrotool
