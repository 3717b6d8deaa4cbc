// The gadro command's job validation and command-line overrides, through the built program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kDesigns = GADRO_SOURCE_DIR "/examples/designs";
const std::string kPassKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
const std::string kAesKey = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key

class JobFolder : public ScratchFolder {
 public:
  explicit JobFolder(const std::string& name) : ScratchFolder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / name) {
    fs::copy_file(kDesigns + "/small/small.dat", Folder() / "small.dat");
  }
};

// A valid job; the cases below add one fault each (the "@" line marks where, for line numbers).
std::string BaseJob(const std::string& top, const std::string& tables) {
  return "bundle = \"" GADRO_SOURCE_DIR "/examples/devicedata\"\n"
         "output = \"out/design.stp\"\n" +
         top +
         "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n"
         "[core]\nfile = \"small.dat\"\n" +
         tables;
}

int LineOf(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  int line = 1;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

struct BadJob {
  const char* name;
  std::string top;     // lines before the first table
  std::string tables;  // tables after [device] and [core]
  std::string marker;  // text on the offending line
  std::string message; // expected after "job.toml:<line>: " (or "job.toml:<line>:<column>: ")
  int column = 0;       // named by a syntax error
};

TEST(JobValidation, EachFaultIsNamedWithKeyAndLine) {
  const std::vector<BadJob> cases = {
      {"unknown top-level key", "colour = \"red\"\n", "", "colour", "colour: unknown key"},
      {"unknown key in a table", "", "[design]\nname = \"x\"\nspeed = 3\n", "speed", "design.speed: unknown key"},
      {"inline key is not accepted", "", "[security]\npass_key = \"" + kPassKey + "\"\n", "pass_key",
       "security.pass_key: unknown key"},
      {"wrong type", "", "[design]\nusercode = 12\n", "usercode", "design.usercode: must be a string"},
      {"usercode not hexadecimal", "", "[design]\nusercode = \"12G4\"\n", "usercode",
       "design.usercode: must be up to 8 hexadecimal digits"},
      {"options not strings", "options = [\"SVF\", 3]\n", "", "options", "options: must be an array of strings"},
      {"zero pages per file", "", "[from]\nmap = \"small.dat\"\npages_per_file = 0\n", "pages_per_file",
       "from.pages_per_file: must be from 1 to 1000000"},
      {"missing FROM map", "", "[from]\nmap = \"nowhere.xml\"\n", "nowhere", "from.map: file not found: "},
      {"NVM module out of range", "", "[[nvm]]\nfile = \"small.dat\"\ninstance = \"u0\"\nmodule = 4\n", "module",
       "nvm[0].module: must be from 0 to 3"},
      {"key file and variable both", "",
       "[security]\npass_key_file = \"small.dat\"\npass_key_env = \"GADRO_TEST_KEY\"\n", "pass_key_env",
       "security.pass_key_env: give either pass_key_file or pass_key_env, not both"},
      {"key variable unset", "", "[security]\naes_key_env = \"GADRO_TEST_UNSET_KEY\"\n", "aes_key_env",
       "security.aes_key_env: environment variable GADRO_TEST_UNSET_KEY is not set"},
      {"variable not a string", "", "[variables]\nSPEED = 1\n", "SPEED", "variables.SPEED: must be a string"},
      {"syntax error", "output2 = \n", "", "output2", "Error while parsing key-value pair: expected value", 11},
  };
  JobFolder folder("validation");
  for (const BadJob& bad : cases) {
    const std::string text = BaseJob(bad.top, bad.tables);
    const std::string job = folder.Write("job.toml", text);
    const CommandResult result = RunGadro("generate " + Quote(job));
    EXPECT_EQ(result.exitCode, 2) << bad.name << "\n" << result.out;
    const std::string where = job + ":" + std::to_string(LineOf(text, bad.marker)) +
                              (bad.column > 0 ? ":" + std::to_string(bad.column) : "") + ": ";
    EXPECT_NE(result.out.find(where + bad.message), std::string::npos)
        << bad.name << ": expected \"" << where << bad.message << "\" in\n" << result.out;
    EXPECT_FALSE(fs::exists(folder.Folder() / "out" / "design.stp")) << bad.name;
  }
}

TEST(JobValidation, MissingCoreFileAndUnknownDieNameTheirKeys) {
  JobFolder folder("missing");
  std::string text = BaseJob("", "");
  text.replace(text.find("small.dat"), 9, "absent.dat");
  std::string job = folder.Write("job.toml", text);
  CommandResult result = RunGadro("generate " + Quote(job));
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find(job + ":" + std::to_string(LineOf(text, "absent")) + ": core.file: file not found: " +
                            (folder.Folder() / "absent.dat").string()),
            std::string::npos)
      << result.out;

  text = BaseJob("", "");
  text.replace(text.find("KQ4T2F6"), 7, "NODIE");
  job = folder.Write("job.toml", text);
  result = RunGadro("generate " + Quote(job));
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find(":" + std::to_string(LineOf(text, "NODIE")) + ": device.die: no settings file"),
            std::string::npos)
      << result.out;
}

TEST(JobValidation, MalformedKeyTextsNameFileAndLineButNeverTheKey) {
  JobFolder folder("keys");
  const std::string shortKey = kPassKey.substr(0, 31);
  const std::string badDigit = "G" + kAesKey.substr(1);
  struct KeyCase {
    std::string fileText;
    int line;
    std::string message;
    std::string secret;
  };
  const std::vector<KeyCase> cases = {
      {"# test key\n" + shortKey + "\n", 2, "a key is 32 hexadecimal digits", shortKey},
      {badDigit + "\n", 1, "a key is 32 hexadecimal digits", badDigit},
      {kPassKey + "\n" + kAesKey + "\n", 2, "a key file holds one key only", kAesKey},
      {"# only a comment\n", 1, "no key in the file", ""},
  };
  for (const KeyCase& key : cases) {
    const std::string keyFile = folder.Write("pass.key", key.fileText);
    const std::string job = folder.Write("job.toml", BaseJob("", "[security]\npass_key_file = \"pass.key\"\n"));
    const CommandResult result = RunGadro("generate " + Quote(job));
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_NE(result.out.find(keyFile + ":" + std::to_string(key.line) + ": security.pass_key_file: " + key.message),
              std::string::npos)
        << result.out;
    if (!key.secret.empty()) {
      EXPECT_EQ(result.out.find(key.secret), std::string::npos) << "key text printed";
    }
  }

  const std::string envText = BaseJob("", "[security]\npass_key_env = \"GADRO_TEST_KEY\"\n");
  const std::string job = folder.Write("job.toml", envText);
  // Inherited by the child, so that the key text never appears on a command line.
  setenv("GADRO_TEST_KEY", shortKey.c_str(), 1);
  const CommandResult result = RunGadro("generate " + Quote(job));
  unsetenv("GADRO_TEST_KEY");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find(job + ":" + std::to_string(LineOf(envText, "pass_key_env")) +
                            ": security.pass_key_env: environment variable GADRO_TEST_KEY: a key is 32 hexadecimal digits"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find(shortKey), std::string::npos) << "key text printed";
}

// A key pasted into the job by mistake must not come back in a syntax or key-name message.
TEST(JobValidation, MessagesAboutAMisplacedKeyNeverQuoteIt) {
  const std::string digitsKey = "11223344556677889900112233445566";
  struct Misplaced {
    const char* name;
    std::string tables;
    std::string marker;  // on the line the message names
    std::string secret;
    int column = 0;      // named by a syntax error
  };
  const std::vector<Misplaced> cases = {
      {"unquoted hexadecimal", "[security]\npass_key = 0x" + kPassKey + "\n", "pass_key", kPassKey, 46},
      {"unquoted decimal digits", "[security]\naes_key = " + digitsKey + "\n", "aes_key", digitsKey, 43},
      {"key as a key name, given twice", "[security]\n" + kAesKey + " = 1\n" + kAesKey + " = 2\n", " = 2", kAesKey, 36},
      {"key as a table name, given twice", "[" + kPassKey + "]\n[" + kPassKey + "]  # again\n", "again", kPassKey, 1},
      {"key as an unknown key name", "[security]\n" + kAesKey + " = true\n", kAesKey, kAesKey},
      {"key as a variable name", "[variables]\n" + kPassKey + " = 1\n", kPassKey, kPassKey},
  };
  JobFolder folder("misplaced");
  for (const Misplaced& bad : cases) {
    const std::string text = BaseJob("", bad.tables);
    const std::string job = folder.Write("job.toml", text);
    const CommandResult result = RunGadro("generate " + Quote(job));
    EXPECT_EQ(result.exitCode, 2) << bad.name << "\n" << result.out;
    const std::string column = bad.column > 0 ? ":" + std::to_string(bad.column) : "";
    EXPECT_NE(result.out.find(job + ":" + std::to_string(LineOf(text, bad.marker)) + column + ": "), std::string::npos)
        << bad.name << "\n" << result.out;
    EXPECT_EQ(result.out.find(bad.secret), std::string::npos) << bad.name << ": key text printed";
    EXPECT_EQ(result.out.find(bad.secret.substr(0, 8)), std::string::npos) << bad.name << ": part of a key printed";
  }
}

TEST(GenerateCommand, OutputAndOptionsFlagsOverrideTheJob) {
  JobFolder folder("overrides");
  const std::string job = folder.Write("job.toml", BaseJob("options = [\"SVF\", \"VERIFICATION\"]\n", ""));
  const fs::path output = folder.Folder() / "elsewhere" / "chosen.stp";

  CommandResult result = RunGadro("generate " + Quote(job) + " -o " + Quote(output.string()) + " --options VERIFICATION");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_TRUE(fs::exists(output));
  EXPECT_FALSE(fs::exists(folder.Folder() / "out" / "design.stp"));
  EXPECT_FALSE(fs::exists(output.string() + "_EPV.SVF")) << "SVF was not among the overriding options";

  result = RunGadro("generate " + Quote(job) + " -o " + Quote(output.string()));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_TRUE(fs::exists(output.string() + "_EPV.SVF")) << "the job's options apply without the flag";
  EXPECT_NE(result.out.find(output.string() + "_V.SVF"), std::string::npos) << "written files are listed:\n" << result.out;
  EXPECT_NE(result.out.find("Design checksum: "), std::string::npos) << result.out;
}

TEST(GenerateCommand, SecuredDesignSummarisesSecurityWithoutPrintingKeys) {
  const fs::path output = fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "secured" / "secured.stp";
  const CommandResult result =
      RunGadro("generate " + Quote(kDesigns + "/secured/job.toml") + " -o " + Quote(output.string()));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Security: secured device, pass key, AES key, encrypted core, lock bits 0x5A5"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find(kPassKey), std::string::npos);
  EXPECT_EQ(result.out.find(kAesKey), std::string::npos);
  fs::remove_all(output.parent_path());
}

TEST(GenerateCommand, GenerationFailureNamesTheStepAndTheErrorValue) {
  JobFolder folder("failure");
  folder.Write("small.dat", "0101\n011\n");  // rows of different lengths
  const std::string job = folder.Write("job.toml", BaseJob("", ""));
  const CommandResult result = RunGadro("generate " + Quote(job));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("generation failed while reading the core data file (GadroError_t 2, eArrayDataError)"),
            std::string::npos)
      << result.out;
}

TEST(GenerateCommand, HelpAndVersion) {
  CommandResult result = RunGadro("generate --help");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("--options"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("docs/job-file.md"), std::string::npos) << result.out;
  result = RunGadro("--version");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("gadro 8.4.0"), std::string::npos) << result.out;
}

}  // namespace
