// gadro check: sound sample files pass; each edited copy fails with the file, the line and the
// rule of its fault; --play plays a program into the simulated device and reports what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "InspectSupport.h"
#include "ScratchFolder.h"

namespace {

// The command in the build tree has no installed bundle: the plays name the sample bundle.
const std::string kBundle = " --bundle " GADRO_SOURCE_DIR "/examples/devicedata ";

using inspect::Edited;
using inspect::LineOf;
using inspect::SampleStapl;
using inspect::WithFreshCrc;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct FileCase {
  const char* name;
  std::function<std::string()> make;  // writes the file to check; gives its path
  int exitCode;
  // Expected in the output: the file's path, then ":<line>: " and the message start; and the rule.
  std::function<int(const std::string& text)> line;
  std::string message;
  std::string rule;
};

std::string Stapl() { return ReadWholeFile(SampleStapl("small")); }
std::string Svf() { return ReadWholeFile(SampleStapl("small") + "_V.SVF"); }

TEST(CheckCommand, SoundFilesPassAndEachFaultIsNamedWithFileLineAndRule) {
  const std::string useCall = "PROCEDURE DO_CHECK_PACKAGE USES PARAMETERS;\n";
  const std::vector<FileCase> cases = {
      {"sound STAPL program", [] { return SampleStapl("small"); }, 0, nullptr, "sound STAPL program", ""},
      {"sound SVF verify file", [] { return SampleStapl("small") + "_V.SVF"; }, 0, nullptr, "sound SVF file", ""},
      {"sound SVF program file", [] { return SampleStapl("small") + "_EPV.SVF"; }, 0, nullptr, "sound SVF file", ""},
      {"broken CRC", [] { return Edited("crc.stp", Replaced(Stapl(), "\"small\";", "\"smalk\";")); }, 1,
       [](const std::string& t) { return LineOf(t, "\nCRC ") + 1; }, "CRC statement says", "[crc]"},
      {"CALL outside the USES list",
       [useCall] { return Edited("uses.stp", WithFreshCrc(Replaced(Stapl(), useCall, useCall + "    CALL DO_READ_IDCODE;\n"))); },
       1, [](const std::string& t) { return LineOf(t, "    CALL DO_READ_IDCODE;"); },
       "PROCEDURE DO_CHECK_PACKAGE calls DO_READ_IDCODE, which its USES list does not name", "[uses-list]"},
      {"initialiser longer than its array",
       [] { return Edited("init.stp", WithFreshCrc(Replaced(Stapl(), "IDCODE_VALUE[32] = $0F1041CF;", "IDCODE_VALUE[32] = $00F1041CF;"))); },
       1, [](const std::string& t) { return LineOf(t, "IDCODE_VALUE[32]"); }, "", "[initialiser-length]"},
      {"SVF cut inside a statement", [] { const std::string t = Svf(); return Edited("cut.svf", t.substr(0, t.find("TDI", t.size() / 2) + 5)); }, 1,
       [](const std::string& t) { return static_cast<int>(std::count(t.begin(), t.end(), '\n')) + 1; },
       "the file ends inside a value opened with '(' (the file is cut short)", "[svf-syntax]"},
      {"SVF cut after a statement",
       [] { const std::string t = Svf(); return Edited("cut_end.svf", t.substr(0, t.find(";\n", t.size() / 2) + 2)); }, 1,
       nullptr, "", "[svf-end]"},
      {"SVF value beyond its length",
       [] { return Edited("value.svf", Replaced(Svf(), "SDR 2 TDI (2);", "SDR 2 TDI (7);")); }, 1,
       [](const std::string& t) { return LineOf(t, "SDR 2 TDI (7);"); }, "SDR 2 TDI (7): the value has 3 significant bits",
       "[svf-scan]"},
      {"SVF instruction of another length",
       [] { return Edited("ir.svf", Replaced(Svf(), "SIR 8 TDI (87);", "SIR 7 TDI (07);")); }, 1,
       [](const std::string& t) { return LineOf(t, "SIR 7 TDI (07);"); }, "SIR 7: the instruction register is 8 bits long",
       "[svf-scan]"},
      {"SVF header without IDCODE", [] { return Edited("header.svf", Replaced(Svf(), "! IDCODE: 0F1041CF\n", "")); }, 1,
       [](const std::string&) { return 1; }, "header has no IDCODE line", "[svf-header]"},
      {"SVF unknown command", [] { return Edited("command.svf", Replaced(Svf(), "STATE RESET;", "STATUS RESET;")); }, 1,
       [](const std::string& t) { return LineOf(t, "STATUS RESET;"); }, "unknown SVF command STATUS", "[svf-syntax]"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.make();
    const CommandResult result = RunGadro("check " + Quote(file));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    if (c.line) {
      const std::string where = file + ":" + std::to_string(c.line(ReadWholeFile(file))) + ": " + c.message;
      EXPECT_NE(result.out.find(where), std::string::npos) << "expected " << where << " in\n" << result.out;
      EXPECT_NE(result.out.find(file + ": not sound"), std::string::npos) << result.out;
    } else {
      EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
    EXPECT_NE(result.out.find(c.rule), std::string::npos) << result.out;
  }
}

// Terminal control sequences in an SVF file (a screen clear, a bell) reach the terminal escaped, from
// check and info alike: the message names them, and not one control character is printed raw.
TEST(CheckCommand, ControlCharactersOfAnSvfFileArePrintedEscaped) {
  const std::string file =
      Edited("control.svf", Replaced(Svf(), "STATE RESET;", "STAT\x1B[2J\x07" "E RESET;"));
  for (const char* command : {"check ", "info "}) {
    SCOPED_TRACE(command);
    const CommandResult result = RunGadro(command + Quote(file));
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("unknown SVF command STAT\\x1B[2J\\x07E"), std::string::npos) << result.out;
    const auto raw = std::find_if(result.out.begin(), result.out.end(), [](char c) {
      const unsigned char byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && c != '\n') || byte >= 0x7F;
    });
    EXPECT_EQ(raw, result.out.end()) << "byte " << static_cast<int>(static_cast<unsigned char>(*raw)) << " printed raw";
  }
}

TEST(CheckCommand, JsonReportsEveryFileAndTheWorstOutcome) {
  const std::string good = SampleStapl("small");
  const std::string broken = Edited("json_crc.stp", Replaced(Stapl(), "\"small\";", "\"smalk\";"));
  const inspect::JsonRun run = inspect::RunGadroJson("check --json " + Quote(good) + " " + Quote(good + "_V.SVF") + " " + Quote(broken));
  EXPECT_EQ(run.exitCode, 1);
  const json::Value& files = run.document["files"];
  ASSERT_EQ(files.items.size(), 3u) << run.out;
  EXPECT_EQ(run.document["command"].text, "check");
  EXPECT_FALSE(run.document["passed"].boolean);
  EXPECT_EQ(files.items[0]["format"].text, "STAPL");
  EXPECT_TRUE(files.items[0]["sound"].boolean);
  EXPECT_EQ(files.items[1]["format"].text, "SVF");
  EXPECT_TRUE(files.items[1]["sound"].boolean);
  EXPECT_FALSE(files.items[2]["sound"].boolean);
  ASSERT_EQ(files.items[2]["problems"].items.size(), 1u);
  EXPECT_EQ(files.items[2]["problems"].items[0]["rule"].text, "crc");
  EXPECT_EQ(files.items[2]["problems"].items[0]["line"].AsInteger(), LineOf(ReadWholeFile(broken), "\nCRC ") + 1);
}

TEST(CheckCommand, PlayProgramsTheSimulatedDieAndPlaysTheFilesOwnVerify) {
  const inspect::JsonRun run = inspect::RunGadroJson("check --json --play PROGRAM" + kBundle + Quote(SampleStapl("small")));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const json::Value& play = run.document["files"].items.at(0)["play"];
  EXPECT_EQ(play["die"].text, "KQ4T2F6");  // found by the file's IDCODE note
  EXPECT_EQ(play["result"]["exit_code"].AsInteger(), 0);
  EXPECT_EQ(play["verify"]["exit_code"].AsInteger(), 0);
  EXPECT_TRUE(play["passed"].boolean);
  const json::Value& device = play["device"];
  EXPECT_EQ(device["array_rows"].AsInteger(), 48);  // NumberOfMapRows of KQ4T2F6
  EXPECT_FALSE(device["lock_row"].IsNull());
  EXPECT_EQ(device["user_row"].text.size(), 32u);
  EXPECT_FALSE(device["pass_key_set"].boolean);
  EXPECT_TRUE(device["failed_checks"].items.empty());
}

TEST(CheckCommand, PlayTellsWhetherKeysAreSetButNeverTheirValues) {
  const std::string pass = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
  const std::string aes = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key
  for (const char* flag : {"", "--json "}) {
    const CommandResult result = RunGadro(std::string("check ") + flag + "--play PROGRAM" + kBundle + Quote(SampleStapl("secured")));
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.find(pass), std::string::npos) << "pass key printed";
    EXPECT_EQ(result.out.find(aes), std::string::npos) << "AES key printed";
    if (*flag == '\0') {
      EXPECT_NE(result.out.find("pass key: set; AES key: set"), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("array rows: 48 programmed (48 encrypted)"), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("the file's VERIFY: passed"), std::string::npos) << result.out;
    }
  }
}

TEST(CheckCommand, PlayFailsWhenTheDeviceRefusesWhatTheProgramSends) {
  // The NVM design encrypts one module with a key the device must already hold.
  const std::string file = SampleStapl("nvm");
  CommandResult result = RunGadro("check --play PROGRAM" + kBundle + Quote(file));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("device check failed: nvm encrypted block (instruction 0D): no DMK stored"), std::string::npos)
      << result.out;
  result = RunGadro("check --play PROGRAM" + kBundle + "--dmk-file " + Quote(GADRO_SOURCE_DIR "/examples/designs/keys/aes.key") + " " +
                    Quote(file));
  EXPECT_EQ(result.exitCode, 0) << result.out;
}

TEST(CheckCommand, PlayReportsTheProgramsFailingExitCode) {
  // With its IDCODE test turned round, the program refuses the device it was written for.
  const std::string compare = "COMPARE IDCODE_VALUE[31..0], IDMASK_VALUE[31..0], ID_MATCH;\n    IF (ID_MATCH)";
  const std::string edited = WithFreshCrc(Replaced(Stapl(), compare, Replaced(compare, "IF (ID_MATCH)", "IF (!ID_MATCH)")));
  const CommandResult result = RunGadro("check --play VERIFY" + kBundle + Quote(Edited("idcode.stp", edited)));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("played VERIFY into a simulated KQ4T2F6 (ORVANE): exit code 2"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("| Failed to verify the IDCODE of ORV250"), std::string::npos) << result.out;
}

TEST(CheckCommand, InvalidRequestsExitWithTwo) {
  const std::string stapl = SampleStapl("small");
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--play NO_SUCH_ACTION" + kBundle + Quote(stapl), "no ACTION NO_SUCH_ACTION (the file has PROGRAM, VERIFY"},
      {"--play PROGRAM --die NODIE" + kBundle + Quote(stapl), "--die NODIE: no such die in the bundle"},
      {"--play PROGRAM " + Quote(stapl), "(the installed bundle): not a device data bundle"},
      {"--play PROGRAM " + Quote(stapl + "_V.SVF"), "--play plays STAPL programs only"},
      {"--play PROGRAM --bundle /nonexistent " + Quote(stapl), "/nonexistent: not a device data bundle"},
      {"--play PROGRAM --dmk-file /nonexistent.key" + kBundle + Quote(stapl), "/nonexistent.key: cannot read the key file"},
      {"--no-verify " + Quote(stapl), "--no-verify requires --play"},
      // A file that cannot be read is a mistake of the request, named with the system's reason.
      {Quote(inspect::Folder().string() + "/edited/absent.stp"),
       "gadro check: " + inspect::Folder().string() + "/edited/absent.stp: file not found (No such file or directory)"},
      {"--play PROGRM" + kBundle + Quote(stapl), "no ACTION PROGRM (the file has PROGRAM, VERIFY"},
      {"--play PROGRM" + kBundle + Quote(stapl), "(did you mean PROGRAM?)"},
      {"--play PROGRAM --die KQ4T2F7" + kBundle + Quote(stapl),
       "--die KQ4T2F7: no such die in the bundle (did you mean KQ4T2F6?); 'gadro list' lists the dies"},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunGadro("check " + c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.arguments << "\n" << result.out;
  }
}

// Key files of a play that are no regular file are refused at once, never waited on (the run is
// bounded in time, so that a wait fails instead of hanging).
TEST(CheckCommand, PlayKeyFilesThatAreNoRegularFileAreRefusedAtOnce) {
  ScratchFolder folder(std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "tool" / "play_key_files");
  const std::string fifo = folder.File("a fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string stapl = SampleStapl("nvm");
  for (const char* flag : {"--dmk-file ", "--ukey-file "}) {
    for (const std::string& path : {fifo, folder.Folder().string(), std::string("/dev/zero")}) {
      const CommandResult result =
          RunGadro("check --play PROGRAM" + kBundle + flag + Quote(path) + " " + Quote(stapl), "timeout 60");
      EXPECT_EQ(result.exitCode, 2) << flag << path << "\n" << result.out;
      EXPECT_NE(result.out.find(path + ": the key file is not a regular file"), std::string::npos) << result.out;
    }
  }
}

// Two dies of one IDCODE: the file's IDCODE note cannot choose between them, and --die does.
TEST(CheckCommand, PlayAsksForTheDieWhenTwoDiesShareTheFilesIdcode) {
  namespace fs = std::filesystem;
  ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "twin_dies");
  const fs::path samples = GADRO_SOURCE_DIR "/examples/devicedata";
  const fs::path bundle = folder.Folder() / "bundle";
  for (const char* sub : {"dies", "ddf", "geometry"}) fs::create_directories(bundle / sub);
  fs::create_directory_symlink(samples / "templates", bundle / "templates");
  for (const std::string die : {"KQ4T2F6", "TWIN"}) {
    std::string settings = ReadWholeFile(samples / "dies" / "KQ4T2F6.settings");
    settings = Replaced(settings, "DIE = KQ4T2F6", "DIE = " + die);
    std::ofstream(bundle / "dies" / (die + ".settings")) << settings;
    fs::copy_file(samples / "ddf" / "KQ4T2F6.ddf", bundle / "ddf" / (die + ".ddf"));
    fs::copy_file(samples / "geometry" / "KQ4T2F6.geo", bundle / "geometry" / (die + ".geo"));
  }
  const std::string play = "check --play PROGRAM --bundle " + Quote(bundle.string()) + " ";
  CommandResult result = RunGadro(play + Quote(SampleStapl("small")));
  EXPECT_EQ(result.exitCode, 2) << result.out;
  EXPECT_NE(result.out.find(": the dies KQ4T2F6 and TWIN of the bundle have IDCODE 0F1041CF; name the one to "
                            "simulate with --die"),
            std::string::npos)
      << result.out;
  result = RunGadro(play + "--die TWIN " + Quote(SampleStapl("small")));
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("into a simulated TWIN (ORVANE)"), std::string::npos) << result.out;
}

}  // namespace

#ifdef GADRO_STAPLPLAY
// VERIFY follows the actions that program, and only those: on a fresh device, and on one started
// from the state that the file's PROGRAM left, where every action passes.
TEST(CheckCommand, VerifyFollowsOnlyTheActionsThatProgram) {
  namespace fs = std::filesystem;
  ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "verify_follows");
  const std::string stapl = SampleStapl("security_setting");
  const std::string state = folder.File("programmed.json");
  const CommandResult program =
      RunCommand(std::string(GADRO_STAPLPLAY) + " --stapl " + Quote(stapl) + " --action PROGRAM --skip-waits" +
                 " --device-data " + Quote(GADRO_SOURCE_DIR "/examples/devicedata/ddf/KQ4T2F6.ddf") + " --state " +
                 Quote(state));
  ASSERT_EQ(program.exitCode, 0) << program.out;
  const struct {
    const char* action;
    bool programs;
    int freshStatus;  // on a fresh device; from the programmed state every action passes
  } rows[] = {
      {"PROGRAM", true, 0},
      // It writes the keys and the user lock, not the rows that VERIFY reads back.
      {"PROGRAM_SECURITY", true, 1},
      {"VERIFY", false, 1},
      {"ERASE", false, 0},
      {"DEVICE_INFO", false, 0},
      {"READ_IDCODE", false, 0},
      {"CHECK_PACKAGE", false, 0},
  };
  for (const auto& row : rows) {
    for (const bool fresh : {true, false}) {
      SCOPED_TRACE(std::string(row.action) + (fresh ? " on a fresh device" : " from the programmed state"));
      const inspect::JsonRun run = inspect::RunGadroJson("check --json --play " + std::string(row.action) + kBundle +
                                                         (fresh ? "" : "--state-in " + Quote(state) + " ") + Quote(stapl));
      EXPECT_EQ(run.exitCode, fresh ? row.freshStatus : 0) << run.out;
      const json::Value& play = run.document["files"].items.at(0)["play"];
      EXPECT_EQ(play["programmed"].boolean, row.programs) << run.out;
      EXPECT_EQ(play["verify"].IsNull(), !row.programs || std::string(row.action) == "VERIFY") << run.out;
      ASSERT_EQ(play["devices"].items.size(), 1u) << run.out;
      const json::Value& device = play["devices"].items[0];
      EXPECT_TRUE(device["name"].IsNull());
      EXPECT_EQ(device["die"].text, "KQ4T2F6");
      EXPECT_EQ(device["state_in"].text, fresh ? "" : state);
      EXPECT_EQ(play["die"].text, "KQ4T2F6");
    }
  }
  // Forced, or left out.
  EXPECT_EQ(RunGadro("check --play READ_IDCODE --verify" + kBundle + Quote(stapl)).exitCode, 1);
  EXPECT_EQ(RunGadro("check --play READ_IDCODE --verify" + kBundle + "--state-in " + Quote(state) + " " + Quote(stapl)).exitCode, 0);
  EXPECT_EQ(RunGadro("check --play PROGRAM_SECURITY --no-verify" + kBundle + Quote(stapl)).exitCode, 0);
  const struct {
    std::string arguments;
    std::string message;
  } refused[] = {
      {"--play VERIFY --verify" + kBundle + Quote(stapl), "--verify: the action played is VERIFY itself"},
      {"--play PROGRAM --verify" + kBundle + Quote(SampleStapl("kq3t3f8")), "has no ACTION VERIFY"},
      {"--play PROGRAM --verify --no-verify" + kBundle + Quote(stapl), "--verify excludes --no-verify"},
  };
  for (const auto& c : refused) {
    const CommandResult result = RunGadro("check " + c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.arguments << "\n" << result.out;
  }
}
#endif  // GADRO_STAPLPLAY
