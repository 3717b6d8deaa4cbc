// What every command does alike: "did you mean" for a misspelt name, gadro help, -q and -v, an
// output that is read-only, and the hints that tell when a program needs its key in the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InspectSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kBundle = kSource + "/examples/devicedata";
const std::string kDesigns = kSource + "/examples/designs";
const char* const kKeyHint =
    "this program writes encrypted FROM/NVM data: the device must already hold the AES key; program it first with a "
    "security-setting file";

// A job of the small design whose [device] table is device, in a scratch folder of its own.
std::string JobWithDevice(const std::string& name, const std::string& device) {
  const fs::path folder = inspect::Folder() / "conventions" / name;
  fs::create_directories(folder);
  fs::copy_file(kDesigns + "/small/small.dat", folder / "small.dat", fs::copy_options::skip_existing);
  std::ofstream(folder / "job.toml") << "bundle = \"" << kBundle << "\"\noutput = \"out/small.stp\"\n[device]\n"
                                     << device << "[core]\nfile = \"small.dat\"\n";
  return (folder / "job.toml").string();
}

TEST(CommandConventions, MisspeltNamesAreAnsweredWithTheNearestRightOne) {
  const std::string small = kDesigns + "/small/job.toml";
  const std::string stapl = inspect::SampleStapl("small");
  const struct {
    const char* name;
    std::string arguments;
    std::string message;
  } cases[] = {
      {"option", "generate --optons SVF " + Quote(small),
       "gadro generate: unknown option '--optons' (did you mean --options?); run 'gadro generate --help' for its options"},
      {"option of check", "check --jsn " + Quote(stapl), "unknown option '--jsn' (did you mean --json?)"},
      {"option before the command", "--verison", "unknown option '--verison' before the command (did you mean --version?)"},
      {"command", "lsit", "(did you mean list?)"},
      {"command of help", "help chian", "gadro help: unknown command 'chian' (did you mean chain?)"},
      {"job key", "generate " + Quote(JobWithDevice("key", "famly = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n")),
       "device.famly: unknown key (did you mean family?)"},
      {"die", "generate " + Quote(JobWithDevice("die", "family = \"ORVANE\"\ndie = \"KQ4T2F7\"\npackage = \"VQ100\"\n")),
       "(did you mean KQ4T2F6?) ('gadro list --bundle " + kBundle + "' lists the dies)"},
      {"family", "generate " + Quote(JobWithDevice("family", "family = \"ORVAN\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n")),
       "device.family: the die KQ4T2F6 is of the family ORVANE, not ORVAN (did you mean ORVANE?)"},
      {"package", "generate " + Quote(JobWithDevice("package", "family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"TQ14\"\n")),
       "not TQ14 (did you mean TQ144?)"},
      {"action", "check --play VERIFI --bundle " + Quote(kBundle) + " " + Quote(stapl), "(did you mean VERIFY?)"},
      {"die to play", "check --play VERIFY --die KQ4T2F --bundle " + Quote(kBundle) + " " + Quote(stapl),
       "(did you mean KQ4T2F6?); 'gadro list' lists the dies"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult result = RunGadro(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
  }
  // A name far from every right one gets no guess.
  const CommandResult far = RunGadro("generate --colour red " + Quote(small));
  EXPECT_EQ(far.exitCode, 2) << far.out;
  EXPECT_NE(far.out.find("unknown option '--colour'; run"), std::string::npos) << far.out;
}

TEST(CommandConventions, HelpNamesACommandsOptionsAsItsHelpOptionDoes) {
  const CommandResult all = RunGadro("help");
  EXPECT_EQ(all.exitCode, 0) << all.out;
  EXPECT_NE(all.out.find("Usage: gadro [OPTIONS] SUBCOMMAND"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("Subcommands:\n  generate"), std::string::npos) << all.out;
  for (const char* command : {"generate", "chain", "check", "info", "list"}) {
    const CommandResult help = RunGadro(std::string("help ") + command);
    EXPECT_EQ(help.exitCode, 0) << help.out;
    EXPECT_NE(help.out.find(std::string("Usage: gadro ") + command), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-q,--quiet"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-v,--verbose"), std::string::npos) << help.out;
  }
}

TEST(CommandConventions, QuietPrintsNoSummaryAndVerboseWhatTheRunReads) {
  const fs::path output = inspect::Folder() / "conventions" / "quiet" / "small.stp";
  const std::string job = kDesigns + "/small/job.toml";
  const CommandResult quiet = RunGadro("generate -q " + Quote(job) + " -o " + Quote(output.string()));
  EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
  EXPECT_EQ(quiet.out, "");
  EXPECT_TRUE(fs::exists(output));
  const CommandResult verbose = RunGadro("generate --verbose " + Quote(job) + " -o " + Quote(output.string()));
  EXPECT_EQ(verbose.exitCode, 0) << verbose.out;
  EXPECT_NE(verbose.out.find("the core data file (core.file): " + kDesigns + "/small/small.dat"), std::string::npos)
      << verbose.out;
  EXPECT_NE(verbose.out.find("the die's device data file: "), std::string::npos) << verbose.out;
  EXPECT_NE(verbose.out.find("Generated for KQ4T2F6"), std::string::npos) << verbose.out;
  // Errors stay when quiet.
  const CommandResult failed = RunGadro("check -q /nonexistent.stp");
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_NE(failed.out.find("/nonexistent.stp: file not found (No such file or directory)"), std::string::npos) << failed.out;
  // The other commands.
  const std::string stapl = inspect::SampleStapl("small");
  EXPECT_EQ(RunGadro("check -q " + Quote(stapl)).out, "");
  EXPECT_EQ(RunGadro("info -q " + Quote(stapl)).out, "");
  EXPECT_EQ(RunGadro("list -q --bundle " + Quote(kBundle)).out, "");
  EXPECT_NE(RunGadro("info -v " + Quote(stapl)).out.find("Notes:\n"), std::string::npos);
  EXPECT_NE(RunGadro("list -v --bundle " + Quote(kBundle)).out.find("settings " + kBundle + "/dies/KQ4T2F6.settings"),
            std::string::npos);
}

// An output file made read-only is kept unless --force is given; then the run replaces it.
TEST(CommandConventions, AReadOnlyOutputIsReplacedOnlyWithForce) {
  const fs::path folder = inspect::Folder() / "conventions" / "read_only";
  fs::create_directories(folder);
  const struct {
    const char* command;
    std::string input;
    fs::path output;  // the file made read-only
  } runs[] = {
      {"generate", kDesigns + "/small/job.toml", folder / "small.stp_V.SVF"},
      {"chain", kSource + "/examples/chains/three-dies.toml", folder / "chain.stp"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.command);
    const fs::path stapl = std::string(run.command) == "generate" ? folder / "small.stp" : run.output;
    const std::string arguments = std::string(run.command) + " " + Quote(run.input) + " -o " + Quote(stapl.string());
    std::ofstream(run.output) << "kept\n";
    fs::permissions(run.output, fs::perms::owner_read | fs::perms::group_read);
    const CommandResult refused = RunGadro(arguments);
    EXPECT_EQ(refused.exitCode, 2) << refused.out;
    EXPECT_NE(refused.out.find(run.output.string() + " exists and is read-only; give --force to replace it"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(ReadWholeFile(run.output.string()), "kept\n");
    if (std::string(run.command) == "generate") EXPECT_FALSE(fs::exists(stapl)) << "a part of the run was written";
    const CommandResult forced = RunGadro(arguments + " --force");
    EXPECT_EQ(forced.exitCode, 0) << forced.out;
    EXPECT_NE(ReadWholeFile(run.output.string()), "kept\n");
  }
}

// A program that writes encrypted FROM or NVM data before the key it is decrypted with needs a device
// that holds the key already: the summaries say so, and so does a play into a blank device.
TEST(CommandConventions, TheSummariesSayWhenTheDeviceMustHoldTheKeyAlready) {
  const fs::path folder = inspect::Folder() / "conventions" / "key_hint";
  for (const char* design : {"nvm", "from_encrypted", "secured", "small"}) {
    SCOPED_TRACE(design);
    // The NVM and FROM data are encrypted; the secured design encrypts its core only.
    const bool needsKey = std::string(design) == "nvm" || std::string(design) == "from_encrypted";
    const std::string arguments =
        Quote(kDesigns + "/" + design + "/job.toml") + " -o " + Quote((folder / design / "d.stp").string());
    for (const char* mode : {"", "--check-only "}) {
      const CommandResult text = RunGadro(std::string("generate ") + mode + arguments);
      EXPECT_EQ(text.exitCode, 0) << text.out;
      EXPECT_EQ(text.out.find(kKeyHint) != std::string::npos, needsKey) << text.out;
      const inspect::JsonRun json = inspect::RunGadroJson(std::string("generate --json ") + mode + arguments);
      const json::Value& security = json.document["security"];
      EXPECT_EQ(security["needs_key_in_device"].boolean, needsKey) << json.out;
      EXPECT_EQ(security["note"].text == kKeyHint, needsKey) << json.out;
    }
  }
  const inspect::JsonRun nvm = inspect::RunGadroJson("generate --json --check-only " + Quote(kDesigns + "/nvm/job.toml"));
  const json::Value& security = nvm.document["security"];
  EXPECT_TRUE(security["secured"].boolean);
  EXPECT_FALSE(security["pass_key_set"].boolean);
  EXPECT_TRUE(security["aes_key_set"].boolean);
  EXPECT_EQ(security["lock_bits"].text, "0x0");
  ASSERT_EQ(security["encrypted"].items.size(), 1u) << nvm.out;
  EXPECT_EQ(security["encrypted"].items[0].text, "NVM u_nvm_secret");

  // The play into a blank device fails for want of the key and says what to do.
  const std::string stapl = inspect::SampleStapl("nvm");
  const CommandResult play = RunGadro("check --play PROGRAM --bundle " + Quote(kBundle) + " " + Quote(stapl));
  EXPECT_EQ(play.exitCode, 1) << play.out;
  EXPECT_NE(play.out.find(std::string(kKeyHint) + "; to play it into a device that already holds the key, give that "
                                                  "key's file with --dmk-file"),
            std::string::npos)
      << play.out;
  const inspect::JsonRun json = inspect::RunGadroJson("check --json --play PROGRAM --bundle " + Quote(kBundle) + " " + Quote(stapl));
  EXPECT_NE(json.document["files"].items.at(0)["play"]["hint"].text.find("--dmk-file"), std::string::npos) << json.out;
  // With the key in the device, the play passes and no hint is given.
  const CommandResult keyed = RunGadro("check --play PROGRAM --bundle " + Quote(kBundle) + " --dmk-file " +
                                       Quote(kDesigns + "/keys/aes.key") + " " + Quote(stapl));
  EXPECT_EQ(keyed.exitCode, 0) << keyed.out;
  EXPECT_EQ(keyed.out.find("--dmk-file"), std::string::npos) << keyed.out;
}

}  // namespace
