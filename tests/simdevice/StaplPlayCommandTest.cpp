// The gadro_staplplay command: its exit codes (the program's, refused 120, runtime fault 121, usage
// 122), its PRINT lines, the in-process device's state file, and the same play over remote_bitbang
// into a running gadro-simdevice; the help of both programs, and the mode of their state files.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ReadWholeFile.h"
#include "StaplSession.h"
#include "X25Crc.h"

namespace {

using namespace devicetest;

// A program of our own, so that the command's behaviour shows whatever the templates write: it
// reads the IDCODE (exit 2 unless its low half is the small die's), writes the user row, or indexes
// an array out of bounds at run time.
const char* const kProgramText =
    "NOTE \"DESIGN\" \"command test\";\n"
    "ACTION READ_IDCODE \"Read the IDCODE\" = DO_READ;\n"
    "ACTION WRITE_UROW \"Write the user row\" = DO_READ, DO_WRITE;\n"
    "ACTION OUT_OF_BOUNDS \"Index past the end of an array\" = DO_OUT_OF_BOUNDS;\n"
    "DATA ID_DATA;\n"
    "    BOOLEAN ID_READ[32];\n"
    "    INTEGER ID_LOW = 0;\n"
    "ENDDATA;\n"
    "DATA UROW_DATA;\n"
    "    BOOLEAN UROW[128] = $0123456789ABCDEF0123456789ABCDEF;\n"
    "ENDDATA;\n"
    "PROCEDURE DO_READ USES ID_DATA;\n"
    "    INTEGER K;\n"
    "    IRSCAN 8, $0F;\n"
    "    DRSCAN 32, $00000000, CAPTURE ID_READ[31..0];\n"
    "    FOR K = 0 TO 15;\n"
    "        IF (ID_READ[K]) THEN ID_LOW = ID_LOW + (1 << K);\n"
    "    NEXT K;\n"
    "    PRINT \"IDCODE bits 15..0: \", ID_LOW;\n"
    "    IF (ID_LOW != 16847) THEN EXIT 2;\n"
    "ENDPROC;\n"
    "PROCEDURE DO_WRITE USES UROW_DATA;\n"
    "    IRSCAN 8, $80;\n"
    "    DRSCAN 18, #000000000000000000;\n"
    "    IRSCAN 8, $A7;\n"
    "    DRSCAN 128, UROW[127..0];\n"
    "    IRSCAN 8, $81;\n"
    "    STATE RESET;\n"
    "    PRINT \"user row written\";\n"
    "ENDPROC;\n"
    "PROCEDURE DO_OUT_OF_BOUNDS USES ID_DATA;\n"
    "    INTEGER AT = 40;\n"
    "    ID_READ[AT] = 1;\n"
    "ENDPROC;\n";

class StaplPlayCommand : public DeviceSession {
 protected:
  void SetUp() override {
    DeviceSession::SetUp();
    ASSERT_TRUE(fs::exists(GADRO_STAPLPLAY)) << "the player is not built: " << GADRO_STAPLPLAY;
    m_job = Job("small");
    std::string text = kProgramText;
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
    m_stapl = m_scratch / "command.stp";
    std::ofstream(m_stapl, std::ios::binary) << text + crc;
  }

  static CommandResult Run(const std::string& arguments) {
    return RunCommand(std::string(GADRO_STAPLPLAY) + " " + arguments);
  }
  std::string InProcess() const { return " --device-data " + Quote(m_job.Ddf(kBundle).string()); }
  std::string Program(const std::string& action, const fs::path& file = fs::path()) const {
    return "--stapl " + Quote((file.empty() ? m_stapl : file).string()) + " --action " + action + " --skip-waits";
  }
  InProcessDevice Fresh() const { return InProcessDevice(DeviceConfigOf(FreshDevice(m_job))); }

  expected::Job m_job;
  fs::path m_stapl;
};

TEST_F(StaplPlayCommand, UsageErrorsExit122WithAMessage) {
  const fs::path ddf = m_job.Ddf(kBundle);
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {InProcess(), "missing option --stapl"},
      {"--stapl " + Quote(m_stapl.string()) + InProcess(), "missing option --action"},
      {Program("PROGRAM"), "missing option --device-data or --remote-bitbang"},
      {Program("PROGRAM") + InProcess() + " --remote-bitbang 4444", "--remote-bitbang drives a device of its own"},
      {Program("PROGRAM") + " --remote-bitbang 0", "--remote-bitbang: not a port number: 0"},
      {Program("PROGRAM") + InProcess() + " --speed 3", "unknown option --speed"},
      {Program("PROGRAM") + InProcess() + " --optional", "option --optional needs a value"},
      {Program("PROGRAM") + " --device-data " + Quote((m_scratch / "none.ddf").string()),
       (m_scratch / "none.ddf").string() + ": cannot read the device data file"},
      {Program("PROGRAM") + " --family KORVAS", "missing option --device-data"},
      {Program("PROGRAM") + InProcess() + " --state a.json" + InProcess() + " --state b.json --state c.json",
       "device 2: option --state given twice for one device"},
      {Program("PROGRAM") + InProcess() + " --state a.json" + InProcess() + " --state a.json",
       "device 2: --state a.json is the state file of device 1 too"},
      {Program("PROGRAM") + InProcess() + " --max-steps 0", "--max-steps: not a positive count: 0"},
      {Program("PROGRAM") + InProcess() + " --max-clocks -5", "--max-clocks: not a positive count: -5"},
      {Program("PROGRAM") + InProcess() + " --max-output", "option --max-output needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 122) << run.out;
    EXPECT_NE(run.out.find("gadro_staplplay: " + c.message), std::string::npos) << run.out;
  }
}

TEST_F(StaplPlayCommand, ARefusedProgramExits120WithItsDiagnostics) {
  // Our program with a CRC statement that does not match its text.
  const std::string text = kProgramText;
  const fs::path broken = m_scratch / "broken.stp";
  std::ofstream(broken, std::ios::binary) << text << "CRC " << (X25Crc(text) == 0x1234 ? "4321" : "1234") << ";\n";
  const CommandResult run = Run(Program("READ_IDCODE", broken) + InProcess());
  EXPECT_EQ(run.exitCode, 120) << run.out;
  const std::string crcLine = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
  EXPECT_EQ(run.out.rfind(broken.string() + ":" + crcLine + ": ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" [crc]\n"), std::string::npos) << run.out;
}

TEST_F(StaplPlayCommand, RuntimeFaultsExit121WithTheFault) {
  for (const char* action : {"OUT_OF_BOUNDS", "NO_SUCH_ACTION"}) {
    SCOPED_TRACE(action);
    const CommandResult run = Run(Program(action) + InProcess());
    EXPECT_EQ(run.exitCode, 121) << run.out;
    EXPECT_NE(run.out.find(m_stapl.string()), std::string::npos) << run.out;
  }
}

// The bounds of the play: each option sets its own, and a play that would pass one stops with its
// own fault. READ_IDCODE runs 39 statements, drives 57 clocks and keeps 25 bytes of output.
TEST_F(StaplPlayCommand, APlayPastABoundStopsWithItsFaultAndExit121) {
  const CommandResult fits = Run(Program("READ_IDCODE") + InProcess() + " --max-steps 39 --max-clocks 57 --max-output 25");
  EXPECT_EQ(fits.exitCode, 0) << fits.out;
  struct Case {
    std::string option;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--max-steps 38", "the play ran 38 statements, the most it may run (a bound of the play: --max-steps raises it) [step-limit]"},
      {"--max-clocks 56", "the play would drive more than 56 TCK cycles"},
      {"--max-output 24", "the play's PRINT and EXPORT output would pass 24 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const CommandResult run = Run(Program("READ_IDCODE") + InProcess() + " " + c.option);
    EXPECT_EQ(run.exitCode, 121) << run.out;
    EXPECT_NE(run.out.find(m_stapl.string() + ":"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
  }
}

// The command prints the program's PRINT lines and nothing else, and passes its exit code on.
TEST_F(StaplPlayCommand, PrintsThePrintLinesAndExitsWithTheProgramsCode) {
  const CommandResult run = Run(Program("READ_IDCODE") + InProcess());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "IDCODE bits 15..0: 16847\n");

  // A device data file naming another IDCODE: the program's own exit code.
  std::string ddf = ReadWholeFile(m_job.Ddf(kBundle));
  const std::size_t idcode = ddf.find("IDCODE 0F1041CF", ddf.find("[DEVICE_PROG_INFO]"));
  ASSERT_NE(idcode, std::string::npos);
  ddf.replace(idcode, 15, "IDCODE 0F1041DF");
  const fs::path other = m_scratch / "other.ddf";
  std::ofstream(other) << ddf;
  const CommandResult wrong = Run(Program("READ_IDCODE") + " --device-data " + Quote(other.string()));
  EXPECT_EQ(wrong.exitCode, exitcode::kIdcode) << wrong.out;
  EXPECT_EQ(wrong.out, "IDCODE bits 15..0: 16863\n");
}

// Two devices in series: the program writes the user row of the one nearest TDI, the other sitting
// in BYPASS between it and TDO; each device writes its own state file.
TEST_F(StaplPlayCommand, DevicesInSeriesEachHoldTheirOwnStateAndWriteTheirOwnStateFile) {
  std::string text =
      "ACTION WRITE_UROW \"Write the user row of the device nearest TDI\" = DO_WRITE;\n"
      "DATA UROW_DATA;\n"
      "    BOOLEAN UROW[128] = $0123456789ABCDEF0123456789ABCDEF;\n"
      "ENDDATA;\n"
      "PROCEDURE DO_WRITE USES UROW_DATA;\n"
      "    PREIR 8;\n"
      "    PREDR 1;\n"
      "    IRSCAN 8, $80;\n"
      "    DRSCAN 18, #000000000000000000;\n"
      "    IRSCAN 8, $A7;\n"
      "    DRSCAN 128, UROW[127..0];\n"
      "    IRSCAN 8, $81;\n"
      "    STATE RESET;\n"
      "ENDPROC;\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
  const fs::path program = m_scratch / "chain.stp";
  std::ofstream(program, std::ios::binary) << text + crc;
  const fs::path nearTdi = m_scratch / "near_tdi.json", nearTdo = m_scratch / "near_tdo.json";
  const CommandResult run = Run(Program("WRITE_UROW", program) + InProcess() + " --state " + Quote(nearTdi.string()) +
                                " --device-data " + Quote((kBundle / "ddf" / "KV6T4F7.ddf").string()) +
                                " --family KORVAS --state " + Quote(nearTdo.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::map<std::string, json::Value> states;
  for (const fs::path& file : {nearTdi, nearTdo}) {
    const std::string stateText = ReadWholeFile(file);
    json::Reader reader(stateText);
    ASSERT_TRUE(reader.Parse(states[file.stem().string()])) << file << ": " << reader.error();
  }
  EXPECT_EQ(states["near_tdi"]["urow"].text, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(states["near_tdi"]["idcode"].text, "0F1041CF");
  EXPECT_TRUE(states["near_tdo"]["urow"].IsNull());
  EXPECT_EQ(states["near_tdo"]["idcode"].text, "0F2061CF");
  for (auto& [name, state] : states) EXPECT_TRUE(state["failed_checks"].items.empty()) << name;
}

// The same action through the command, in process with a state file and over remote_bitbang into
// gadro_simdevice, leaves the device the library's own play leaves: our program's user row, and the
// small design's PROGRAM (a long session of reads and writes).
TEST_F(StaplPlayCommand, InProcessAndRemoteBitbangPlaysLeaveTheLibrarysState) {
  const fs::path small = Generate("small", m_job).at(0).stapl;
  for (const auto& [file, action] : std::vector<std::pair<fs::path, std::string>>{{m_stapl, "WRITE_UROW"},
                                                                                  {small, "PROGRAM"}}) {
    SCOPED_TRACE(file.filename().string() + " " + action);
    const auto program = LoadStapl(file);
    ASSERT_TRUE(program != nullptr);
    InProcessDevice device = Fresh();
    const stapl::PlayResult library = device.Play(*program, action);
    ASSERT_FALSE(library.faulted) << Describe(library);
    const json::Value want = device.State();
    if (action == "WRITE_UROW") {
      EXPECT_EQ(want["urow"].text, "0123456789ABCDEF0123456789ABCDEF");
    }

    const fs::path stateFile = m_scratch / (action + ".state.json");
    const CommandResult run = Run(Program(action, file) + InProcess() + " --state " + Quote(stateFile.string()));
    EXPECT_EQ(run.exitCode, library.exitCode) << run.out;
    json::Value state;
    const std::string stateText = ReadWholeFile(stateFile);
    json::Reader reader(stateText);
    ASSERT_TRUE(reader.Parse(state)) << reader.error();
    EXPECT_EQ(Joined(StateMismatches(state, want, "command", "library")), "");

    const fs::path folder = m_scratch / ("remote_" + action);
    fs::create_directories(folder);
    const SimSession s = RunOnSimDevice(GADRO_SIMDEVICE, FreshDevice(m_job), folder, [&](const std::string& port) {
      return Run(Program(action, file) + " --remote-bitbang " + port);
    });
    ASSERT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, library.exitCode) << SessionLogs(s);
    EXPECT_EQ(s.deviceExit, 0) << SessionLogs(s);
    EXPECT_EQ(Joined(StateMismatches(s.state, want, "remote", "library")), "");
  }
}

// Both programs answer --help (or -h) with their usage on standard output and exit 0, whatever else
// the line holds, and nothing on standard error.
TEST_F(StaplPlayCommand, HelpShowsTheUsageAndExitsZero) {
  struct Case {
    std::string program;
    std::string arguments;
    std::string usage;
  };
  const std::vector<Case> cases = {
      {GADRO_STAPLPLAY, "--help", "usage: gadro_staplplay --stapl FILE"},
      {GADRO_STAPLPLAY, Program("PROGRAM") + " -h", "usage: gadro_staplplay --stapl FILE"},
      {GADRO_SIMDEVICE, "--help", "usage: gadro-simdevice --device-data DDF"},
      {GADRO_SIMDEVICE, "--device-data none.ddf --timeout 0 -h", "usage: gadro-simdevice --device-data DDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments);
    const fs::path errors = m_scratch / "help.err";
    const CommandResult run = RunCommand("(" + c.program + " " + c.arguments + " 2>" + Quote(errors.string()) + ")");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    EXPECT_EQ(ReadWholeFile(errors), "");
  }
  // The device's help says what its state file holds.
  const CommandResult device = RunCommand(std::string(GADRO_SIMDEVICE) + " --help");
  EXPECT_NE(device.out.find("treat it as key material"), std::string::npos) << device.out;
  EXPECT_NE(device.out.find("mode\n0600"), std::string::npos) << device.out;
}

// A state file holds the device's keys: both programs write it readable and writable by its owner
// only, under a umask that would let everyone read it, and replace a readable one left from before.
TEST_F(StaplPlayCommand, StateFilesAreReadableByTheirOwnerOnly) {
  const fs::path dmk = m_scratch / "dmk.key";
  std::ofstream(dmk) << "2B7E151628AED2A6ABF7158809CF4F3C\n";
  const fs::path inProcess = m_scratch / "in_process.json";
  std::ofstream(inProcess) << "{}\n";
  fs::permissions(inProcess, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
  const mode_t previous = ::umask(0);
  const CommandResult run =
      Run(Program("WRITE_UROW") + InProcess() + " --dmk-file " + Quote(dmk.string()) + " --state " + Quote(inProcess.string()));
  SimDeviceOptions options = FreshDevice(m_job);
  options.dmkFile = dmk;
  const fs::path folder = m_scratch / "remote";
  fs::create_directories(folder);
  const SimSession remote = RunOnSimDevice(GADRO_SIMDEVICE, options, folder, [&](const std::string& port) {
    return Run(Program("WRITE_UROW") + " --remote-bitbang " + port);
  });
  ::umask(previous);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(remote.failure, "") << SessionLogs(remote);
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  for (const fs::path& file : {inProcess, folder / "device.state.json"}) {
    SCOPED_TRACE(file.string());
    EXPECT_NE(ReadWholeFile(file).find("\"dmk\": \"2B7E151628AED2A6ABF7158809CF4F3C\""), std::string::npos);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, ownerOnly);
  }
}

}  // namespace
#endif  // GADRO_STAPLPLAY
