// Inputs of gadro generate and gadro chain that are no file of their kind: a folder, a FIFO or a
// device is refused as "not a regular file" and never waited on; a 2 GB file is refused by its
// size, within a memory limit far below its size. Every run is bounded in time, so that a run that
// would wait on a FIFO fails instead of hanging.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FaultRun.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(GADRO_SOURCE_DIR) + "/examples";
// Runs bounded in time; the huge inputs also far below their 2 GB of memory (a run of the sample
// designs needs about 80 MB of address space; a sanitizer build reserves far more, and skips them).
const std::string kTimeLimit = "timeout 60";
const std::string kMemoryLimit = kTimeLimit + " prlimit --as=268435456";

struct Input {
  const char* key;          // as the messages name it
  const char* placeholder;  // in the job text
  const char* sample;       // the sound file
};

const Input kInputs[] = {
    {"core.file", "@core", "designs/nvm/nvm.dat"},
    {"from.map", "@from", "designs/from/from.xml"},
    {"nvm[0].file", "@nvm", "designs/nvm/nvm0.nvm"},
    {"security.aes_key_file", "@aes", "designs/keys/aes.key"},
};

const std::string kJob =
    "bundle = \"" + kExamples + "/devicedata\"\noutput = \"out/design.stp\"\noptions = [\"SVF\"]\n"
    "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"FG144\"\n"
    "[core]\nfile = \"@core\"\n[from]\nmap = \"@from\"\n"
    "[[nvm]]\nfile = \"@nvm\"\ninstance = \"u_nvm\"\nmodule = 0\n"
    "[security]\nsecured_device = true\naes_key_file = \"@aes\"\n";

// The job with one input replaced by path, the others the sound samples.
std::string JobWith(const char* key, const std::string& path) {
  std::string job = kJob;
  for (const Input& input : kInputs) {
    const std::string file = std::string(input.key) == key ? path : kExamples + "/" + input.sample;
    job.replace(job.find(input.placeholder), std::string(input.placeholder).size(), file);
  }
  return job;
}

class Inputs : public ::testing::Test {
 protected:
  Inputs() : folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / ("inputs-" + TestName())) {
    fs::create_directories(folder.Folder() / "a folder");
    EXPECT_EQ(::mkfifo(folder.File("a fifo").c_str(), 0600), 0);
    const std::string huge = folder.Write("huge", "");
    EXPECT_EQ(::truncate(huge.c_str(), off_t{2} << 30), 0);
  }
  static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::vector<std::string> Irregular() const { return {folder.File("a folder"), folder.File("a fifo"), "/dev/zero"}; }

  CommandResult Generate(const std::string& jobFile, const std::string& limits) {
    return RunGadro("generate " + Quote(jobFile), limits);
  }

  ScratchFolder folder;
};

}  // namespace

TEST_F(Inputs, JobInputsThatAreNoRegularFileAreRefusedAtOnce) {
  for (const Input& input : kInputs) {
    for (const std::string& path : Irregular()) {
      const std::string job = folder.Write("job.toml", JobWith(input.key, path));
      const CommandResult result = Generate(job, kTimeLimit);
      EXPECT_EQ(result.exitCode, 2) << input.key << " " << path << "\n" << result.out;
      EXPECT_NE(result.out.find(std::string(input.key) + ": not a regular file: " + path), std::string::npos)
          << result.out;
    }
  }
  EXPECT_FALSE(fs::exists(folder.Folder() / "out"));
}

TEST_F(Inputs, HugeInputsAreRefusedByTheirSizeWithinLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  const std::string huge = folder.File("huge");
  const struct {
    const char* key;
    int exitCode;
    std::string message;
  } cases[] = {
      {"core.file", 1,
       "core data file " + huge + " has 2147483648 bytes; the lock row and the 48 rows of this die (NumberOfMapRows) "
       "of at most 1024 bits fill at most 100352"},
      {"nvm[0].file", 1, "ERROR: " + huge + ": the NVM data file has 2147483648 bytes, more than the 4194304 bytes"},
      {"security.aes_key_file", 2,
       huge + ": security.aes_key_file: the file has 2147483648 bytes, more than the 65536 bytes it may have"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Generate(folder.Write("job.toml", JobWith(c.key, huge)), kMemoryLimit);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.key << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.key << "\n" << result.out;
  }
  const CommandResult job = Generate(huge, kMemoryLimit);
  EXPECT_EQ(job.exitCode, 2) << job.out;
  EXPECT_NE(job.out.find(huge + ": the file has 2147483648 bytes, more than the 1048576 bytes it may have"),
            std::string::npos)
      << job.out;
  EXPECT_FALSE(fs::exists(folder.Folder() / "out"));
#endif
}

TEST_F(Inputs, AJobOrChainFileThatIsNoRegularFileIsRefusedAtOnce) {
  for (const std::string& path : Irregular()) {
    const CommandResult job = Generate(path, kTimeLimit);
    EXPECT_EQ(job.exitCode, 2) << path << "\n" << job.out;
    EXPECT_NE(job.out.find("not a regular file"), std::string::npos) << job.out;
  }
  const CommandResult chain = RunGadro("chain " + Quote(folder.File("a fifo")), kTimeLimit);
  EXPECT_EQ(chain.exitCode, 2) << chain.out;
  EXPECT_NE(chain.out.find("not a regular file"), std::string::npos) << chain.out;
}

// The chain command reads a device's NVM and core data itself, with the same bounds.
TEST_F(Inputs, HugeInputsOfAChainDeviceAreRefusedByTheirSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  const std::string huge = folder.File("huge");
  const std::string device = "[[device]]\ntarget_id = 1\n[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\n"
                             "package = \"FG144\"\n";
  const struct {
    const char* name;
    std::string tables;
    std::string message;
  } cases[] = {
      {"NVM data", "[[device.nvm]]\nfile = \"" + huge + "\"\ninstance = \"u_nvm\"\nmodule = 0\n",
       "the NVM data file has 2147483648 bytes, more than the 4194304 bytes it may have"},
      {"core data", "[device.core]\nfile = \"" + huge + "\"\n",
       "core.file: " + huge + ": the file has 2147483648 bytes, more than the 100352 bytes it may have"},
  };
  for (const auto& c : cases) {
    const std::string chain = folder.Write("chain.toml", "bundle = \"" + kExamples + "/devicedata\"\noutput = \"" +
                                                             folder.File("out/chain.stp") + "\"\n" + device + c.tables);
    const CommandResult result = RunGadro("chain " + Quote(chain), kMemoryLimit);
    EXPECT_EQ(result.exitCode, 2) << c.name << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.name << "\n" << result.out;
  }
  EXPECT_FALSE(fs::exists(folder.Folder() / "out"));
#endif
}
