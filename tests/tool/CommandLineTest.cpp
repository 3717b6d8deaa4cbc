// The gadro command line itself: help and version end with status 0, every fault of the command
// line with status 2 and a message saying what is wrong, as --help promises; and an output name
// that cannot be written is refused for its length, not blamed on its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FaultRun.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kSmallJob = std::string(GADRO_SOURCE_DIR) + "/examples/designs/small/job.toml";

}  // namespace

TEST(CommandLine, HelpAndVersionEndWellAndEveryUsageFaultWithTwo) {
  const struct {
    const char* arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {"--help", 0, "Exit status: 0 success, 1 the run failed, 2 invalid command line"},
      {"-V", 0, "gadro command"},
      {"--version", 0, "gadro command"},
      {"", 2, "A subcommand is required"},
      {"lsit", 2, "gadro: unknown command 'lsit' (the commands: generate, chain"},
      {"generate", 2, "job is required"},
      {"generate --no-such-option job.toml", 2, "gadro generate: unknown option '--no-such-option'; run 'gadro generate --help'"},
      {"generate first.toml second.toml", 2, "The following argument was not expected: second.toml"},
      {"chain", 2, "CHAIN is required"},
      {"--no-such-option generate", 2, "gadro: unknown option '--no-such-option' before the command"},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunGadro(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << "gadro " << c.arguments << "\n" << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << "gadro " << c.arguments << "\n" << result.out;
  }
}

// The SVF files are named after the output with "_EPV.SVF" and a split file with "_<n>" more: an
// output name leaves that room within the 255 characters of a file name.
TEST(CommandLine, OutputNamesAreRefusedWhenTheRunsFileNamesCannotBeWritten) {
  const ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "long-names");
  for (const std::size_t length : {245, 246, 255, 256}) {
    const std::string name = std::string(length - 4, 'n') + ".stp";
    const CommandResult result = RunGadro("generate " + Quote(kSmallJob) + " -o " + Quote(folder.File(name)));
    if (length == 245) {
      EXPECT_EQ(result.exitCode, 0) << result.out;
      EXPECT_EQ(faultrun::Names(folder.Folder()), (std::set<std::string>{name, name + "_EPV.SVF", name + "_V.SVF"}));
      continue;
    }
    EXPECT_EQ(result.exitCode, 2) << length << "\n" << result.out;
    EXPECT_NE(result.out.find("the output file name " + name + " has " + std::to_string(length) +
                              " characters; the names of the run's other files (SVF and split files) add up to 10, "
                              "and a file name in " + folder.Folder().string() + " has at most 255"),
              std::string::npos)
        << length << "\n" << result.out;
  }
}
