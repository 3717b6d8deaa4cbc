// gadro generate and gadro chain for build flows: --json documents that match the files written,
// and generate --check-only, which fails exactly where a generation fails and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InspectSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kDesigns = GADRO_SOURCE_DIR "/examples/designs";

TEST(RunJson, GenerateDocumentNamesEveryFileWrittenWithItsSize) {
  const fs::path output = inspect::Folder() / "json_generate" / "small.stp";
  const inspect::JsonRun run =
      inspect::RunGadroJson("generate --json " + Quote(kDesigns + "/small/job.toml") + " -o " + Quote(output.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.document["command"].text, "generate");
  EXPECT_TRUE(run.document["passed"].boolean);
  EXPECT_EQ(run.document["die"].text, "KQ4T2F6");
  EXPECT_EQ(run.document["usercode"].text, "0000C0DE");
  const json::Value& files = run.document["files"];
  ASSERT_EQ(files.items.size(), 3u) << run.out;  // the STAPL file and its two SVF files
  for (const json::Value& file : files.items) {
    EXPECT_EQ(static_cast<std::uintmax_t>(file["bytes"].AsInteger()), fs::file_size(file["path"].text)) << file["path"].text;
  }
  // The checksum is the one the file's CHECKSUM note carries.
  const inspect::JsonRun info = inspect::RunGadroJson("info --json " + Quote(output.string()));
  EXPECT_EQ(run.document["design_checksum"].text, info.document["facts"]["checksum"].text);
}

TEST(RunJson, CheckOnlyWritesNothingAndTellsWhatWouldBeWritten) {
  const fs::path folder = inspect::Folder() / "check_only";
  const inspect::JsonRun run = inspect::RunGadroJson("generate --check-only --json " + Quote(kDesigns + "/small/job.toml") +
                                                     " -o " + Quote((folder / "small.stp").string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.document["check_only"].boolean);
  const json::Value& files = run.document["would_write"];
  ASSERT_EQ(files.items.size(), 3u) << run.out;
  EXPECT_EQ(files.items[0]["path"].text, (folder / "small.stp").string());
  EXPECT_GT(files.items[0]["bytes"].AsInteger(), 0);
  EXPECT_FALSE(fs::exists(folder)) << "the check created the output folder";

  const CommandResult text = RunGadro("generate --check-only " + Quote(kDesigns + "/small/job.toml") + " -o " +
                                      Quote((folder / "small.stp").string()));
  EXPECT_EQ(text.exitCode, 0) << text.out;
  EXPECT_NE(text.out.find("nothing was written"), std::string::npos) << text.out;
  EXPECT_FALSE(fs::exists(folder));
}

TEST(RunJson, CheckOnlyFailsWhereTheGenerationFails) {
  // A core data file one row short of the die's 48.
  const fs::path folder = inspect::Folder() / "short_core";
  fs::create_directories(folder);
  const std::string core = ReadWholeFile(kDesigns + "/small/small.dat");
  std::ofstream(folder / "small.dat", std::ios::binary) << core.substr(0, core.rfind('\n', core.size() - 2) + 1);
  std::string job = ReadWholeFile(kDesigns + "/small/job.toml");
  job.replace(job.find("\"../../devicedata\""), 18, "\"" GADRO_SOURCE_DIR "/examples/devicedata\"");
  std::ofstream(folder / "job.toml", std::ios::binary) << job;
  const std::string output = " -o " + Quote((folder / "out" / "small.stp").string());

  const CommandResult generate = RunGadro("generate " + Quote((folder / "job.toml").string()) + output);
  const CommandResult check = RunGadro("generate --check-only " + Quote((folder / "job.toml").string()) + output);
  EXPECT_NE(generate.exitCode, 0) << generate.out;
  EXPECT_EQ(check.exitCode, generate.exitCode) << check.out;
  EXPECT_EQ(check.out, generate.out);
  EXPECT_FALSE(fs::exists(folder / "out" / "small.stp"));
}

TEST(RunJson, AFailedRunStillPrintsOneDocument) {
  const inspect::JsonRun run = inspect::RunGadroJson("generate --json " + Quote(inspect::Folder().string() + "/absent.toml"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(run.document["passed"].boolean);
  EXPECT_EQ(run.document["exit_status"].AsInteger(), 2);
}

TEST(RunJson, ChainDocumentListsTheDevicesInChainOrder) {
  const fs::path output = inspect::Folder() / "json_chain" / "chain.stp";
  const inspect::JsonRun run = inspect::RunGadroJson("chain --json " + Quote(GADRO_SOURCE_DIR "/examples/chains/three-dies.toml") +
                                                     " -o " + Quote(output.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.document["command"].text, "chain");
  EXPECT_EQ(run.document["file"]["path"].text, output.string());
  EXPECT_EQ(static_cast<std::uintmax_t>(run.document["file"]["bytes"].AsInteger()), fs::file_size(output));
  const json::Value& devices = run.document["devices"];
  ASSERT_EQ(devices.items.size(), 3u) << run.out;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(devices.items[i]["target_id"].AsInteger(), static_cast<long long>(i + 1));
  EXPECT_EQ(devices.items[1]["die"].text, "KQ3T3F8");
  EXPECT_EQ(devices.items[1]["design"].text, "glue");
}

}  // namespace
