// gadro generate on broken inputs and a hostile environment: each fault gives its exit status and a
// message naming the file at fault, and no file under a final output name is created or changed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FaultRun.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;
using faultrun::Expand;
using faultrun::Names;

namespace {

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kExamples = kSource + "/examples";
const std::string kPrevious = "previous good run\n";

// A scratch folder with a design's input files and an earlier run's output file.
class FaultFolder : public ScratchFolder {
 public:
  explicit FaultFolder(const std::string& name) : ScratchFolder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / name) {
    const fs::path& root = Folder();
    fs::create_directories(root / "out");
    fs::copy_file(kExamples + "/designs/small/small.dat", root / "core.dat");
    fs::copy_file(kExamples + "/designs/from/from.xml", root / "from.xml");
    fs::copy_file(kExamples + "/designs/keys/pass.key", root / "pass.key");
    // A bundle of our own whose template a case may replace.
    const fs::path bundle = root / "bundle";
    fs::create_directories(bundle / "templates");
    for (const char* folder : {"dies", "ddf", "geometry"}) {
      fs::create_directory_symlink(kExamples + "/devicedata/" + folder, bundle / folder);
    }
    fs::copy_file(kExamples + "/devicedata/templates/orvane.xml", bundle / "templates" / "orvane.xml");
    std::ofstream(root / "out" / "design.stp") << kPrevious;
  }
};

std::string JobText(const std::string& top, const std::string& tables) {
  return "bundle = \"bundle\"\noutput = \"out/design.stp\"\noptions = [\"SVF\"]\n" + top +
         "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"TQ144\"\n"
         "[core]\nfile = \"core.dat\"\n" +
         tables;
}

std::string ExampleFile(const std::string& path) { return ReadWholeFile(kExamples + "/" + path); }

// The example FROM map with its first 128-bit token changed by edit.
std::string FromMapWith(const std::string& replacement) {
  std::string map = ExampleFile("designs/from/from.xml");
  const std::size_t at = map.find_first_of("01", map.find("<section>"));
  return map.replace(at, 128, replacement);
}

std::string CoreRows(const std::string& third) {
  const std::string row(832, '0');
  return row + "\n" + row + "\n" + third + "\n" + row + "\n";
}

struct GenerateFault {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written into the folder before the run
  std::string top;                                         // job lines before the tables
  std::string tables;                                      // job tables after [core]
  std::string arguments;                                   // after the job file; "@" is the folder
  long fileSizeLimit;
  int exitCode;
  std::string message;  // "@" is the folder
};

TEST(GenerateFaults, EachFaultIsNamedAndNoFinalFileIsWritten) {
  const std::string fromTable = "[from]\nmap = \"from.xml\"\n";
  const std::string passKey = "[security]\npass_key_file = \"pass.key\"\n";
  const std::vector<GenerateFault> cases = {
      {"missing core data file", {}, "", "", "", 0, 2, "core.file: file not found: @/core.dat"},
      {"empty core data file", {{"core.dat", ""}}, "", "", "", 0, 1, "core data file @/core.dat holds 0 token(s)"},
      {"empty job file", {{"job.toml", ""}}, "", "", "", 0, 2, "@/job.toml:1: bundle: missing"},
      {"core row one character short", {{"core.dat", CoreRows(std::string(831, '1'))}}, "", "", "", 0, 1,
       "core data file @/core.dat:3: token 3 has 831 characters, 832 expected"},
      {"core row of 50 MB", {{"core.dat", CoreRows(std::string(50u << 20, '1'))}}, "", "", "", 0, 1,
       "@/core.dat:3: token 3 has 52428800 characters, 832 expected"},
      {"core data of one 50 MB token", {{"core.dat", std::string(50u << 20, '1')}}, "", "", "", 0, 1,
       "@/core.dat holds 1 token(s)"},
      {"FROM token of 129 characters", {{"from.xml", FromMapWith(std::string(129, '1'))}}, "", fromTable, "", 0, 1,
       "FROM section 1: the token of page 2 (token 6 of the section) has 129 characters"},
      {"FROM section of nine tokens",
       {{"from.xml", FromMapWith(std::string(128, '1') + "\n      " + std::string(128, '0'))}}, "", fromTable, "", 0,
       1, "FROM section 1 lists 9 pages"},
      {"key file of 31 digits", {{"pass.key", "5A3C96E1F00D4B27C3A1E8D2B7F06A1\n"}}, "", passKey, "", 0, 2,
       "@/pass.key:1: security.pass_key_file: a key is 32 hexadecimal digits"},
      {"unknown job key", {}, "colour = \"red\"\n", "", "", 0, 2, "@/job.toml:4: colour: unknown key"},
      {"output under a regular file", {{"blocker", "a file, not a folder"}}, "", "", "-o @/blocker/design.stp", 0, 2,
       "cannot create the output folder @/blocker"},
      {"output is a folder", {}, "", "", "-o @/out", 0, 2, "the output @/out is a folder"},
      {"disk full while writing an SVF file", {}, "", "", "", 64 << 10, 1, "cannot write SVF file @/out/design.stp_EPV.SVF"},
      {"disk full while writing the STAPL file", {}, "", "", "--options \"\"", 8 << 10, 1,
       "cannot write the STAPL file \"@/out/design.stp\""},
      {"template with an external entity",
       {{"bundle/templates/orvane.xml", ReadWholeFile(kSource + "/fuzz/corpus/template/external_entity.xml")}}, "", "",
       "", 0, 1,
       "the algorithm template \"@/bundle/templates/orvane.xml\" at line 6, column 28: unable to open external entity 'marker.txt'"},
      {"billion-laughs template",
       {{"bundle/templates/orvane.xml", ReadWholeFile(kSource + "/fuzz/corpus/template/entity_bomb.xml")}}, "", "", "",
       0, 1, "the algorithm template \"@/bundle/templates/orvane.xml\""},
  };
  for (const GenerateFault& fault : cases) {
    SCOPED_TRACE(fault.name);
    FaultFolder folder("fault");
    const std::string where = folder.Folder().string();
    folder.Write("job.toml", JobText(fault.top, fault.tables));
    for (const auto& [name, text] : fault.files) folder.Write(name, text);
    if (std::string(fault.name) == "missing core data file") fs::remove(folder.File("core.dat"));
    const fs::path blocker = folder.File("blocker");
    const std::string blockerBefore = fs::exists(blocker) ? ReadWholeFile(blocker) : "";

    const CommandResult result = faultrun::RunGadroLimited(
        "generate " + Quote(folder.File("job.toml")) + " " + Expand(fault.arguments, where), fault.fileSizeLimit);
    EXPECT_EQ(result.exitCode, fault.exitCode) << result.out;
    const std::string message = Expand(fault.message, where);
    EXPECT_NE(result.out.find(message), std::string::npos) << "expected \"" << message << "\" in\n" << result.out;
    // The earlier run's file is untouched, and nothing else (no SVF file, no staging folder) is left.
    EXPECT_EQ(ReadWholeFile(folder.File("out/design.stp")), kPrevious);
    EXPECT_EQ(Names(folder.Folder() / "out"), std::set<std::string>{"design.stp"});
    if (!blockerBefore.empty()) {
      EXPECT_EQ(ReadWholeFile(blocker), blockerBefore);
    }
  }
}

TEST(GenerateFaults, AMissingOutputFolderIsCreatedAndRemovedAgainWhenTheRunFails) {
  FaultFolder folder("new_folder");
  folder.Write("job.toml", JobText("", ""));
  const fs::path output = folder.Folder() / "new" / "deeper" / "design.stp";
  CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")) + " -o " + Quote(output.string()));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Names(output.parent_path()),
            (std::set<std::string>{"design.stp", "design.stp_EPV.SVF", "design.stp_V.SVF"}));

  fs::remove_all(folder.Folder() / "new");
  folder.Write("core.dat", "");
  result = RunGadro("generate " + Quote(folder.File("job.toml")) + " -o " + Quote(output.string()));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_FALSE(fs::exists(folder.Folder() / "new")) << "the folders made for a failed run stay behind";
}

TEST(GenerateFaults, ASuccessfulRunReplacesEveryFileOfTheSplitSet) {
  FaultFolder folder("split");
  folder.Write("job.toml", JobText("", "[from]\nmap = \"from.xml\"\n"));
  const fs::path out = folder.Folder() / "out";
  std::ofstream(out / "design_2.stp_V.SVF") << kPrevious;
  const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  std::set<std::string> expected = {"design.stp"};  // the earlier run's, not of this run's names
  for (const char* file : {"design_1.stp", "design_2.stp", "design_3.stp"}) {
    for (const char* suffix : {"", "_EPV.SVF", "_V.SVF"}) {
      expected.insert(std::string(file) + suffix);
      EXPECT_NE(result.out.find((out / (std::string(file) + suffix)).string()), std::string::npos) << result.out;
    }
  }
  EXPECT_EQ(Names(out), expected);
  EXPECT_NE(ReadWholeFile(out / "design_2.stp_V.SVF"), kPrevious);
}

// The large die's generation takes long enough to be killed while it writes.
TEST(GenerateFaults, AGenerationKilledMidwayLeavesNoFinalFile) {
  const fs::path folder = fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "killed";
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  const fs::path core = fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "large.dat";
  if (!fs::exists(core)) {
    const CommandResult made = RunCommand("python3 " + Quote(kExamples + "/generate_core.py") +
                                          " --rows 3000 --tiles 30 --seed 2 -o " + Quote(core.string()));
    ASSERT_EQ(made.exitCode, 0) << made.out;
  }
  std::string job = ExampleFile("designs/large/job.toml");
  job.replace(job.find("../../devicedata"), 16, kExamples + "/devicedata");
  job.replace(job.find("../../../out/large/large.stp"), 28, (folder / "out" / "large.stp").string());
  job.replace(job.find("\"large.dat\""), 11, "\"" + core.string() + "\"");
  std::ofstream(folder / "job.toml") << job;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string program = GADRO_BINARY_DIR "/tools/gadro";
    const std::string jobFile = (folder / "job.toml").string();
    execl(program.c_str(), program.c_str(), "generate", jobFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Killed once the run writes its first file into the staging folder.
  bool writing = false;
  for (int wait = 0; wait < 6000 && !writing; ++wait) {
    for (const auto& entry : fs::directory_iterator(folder / "out")) {
      if (entry.is_directory() && !faultrun::Names(entry.path()).empty()) writing = true;
    }
    if (!writing) usleep(10000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(writing) << "the run wrote nothing within a minute";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";
  for (const std::string& name : Names(folder / "out")) {
    EXPECT_EQ(name[0], '.') << name << " is under a final name";
  }
  fs::remove_all(folder);
}

}  // namespace
