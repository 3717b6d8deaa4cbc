// gadro info: what a generated file says about itself, in text and JSON, from the STAPL notes or
// the SVF header; a file that is not sound is refused with its problems.
#include <gtest/gtest.h>

#include <string>

#include "InspectSupport.h"

namespace {

using inspect::SampleStapl;

TEST(InfoCommand, StaplFactsActionsAndArraysComeFromTheFile) {
  const inspect::JsonRun run = inspect::RunGadroJson("info --json " + Quote(SampleStapl("small")));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.document["format"].text, "STAPL");
  // examples/designs/small/job.toml and its die KQ4T2F6 (ORV250) in package VQ100.
  const json::Value& facts = run.document["facts"];
  EXPECT_EQ(facts["design"].text, "small");
  EXPECT_EQ(facts["usercode"].text, "0000C0DE");
  EXPECT_EQ(facts["device"].text, "ORV250");
  EXPECT_EQ(facts["package"].text, "ORV250-VQ100");
  // One form for an IDCODE in every document: as `gadro list` gives it.
  EXPECT_EQ(facts["idcode"].text, "0F1041CF");
  EXPECT_EQ(facts["security"].text, "Disable");
  EXPECT_EQ(facts["checksum"].text.size(), 4u);

  const json::Value* program = nullptr;
  for (const json::Value& action : run.document["actions"].items) {
    if (action["name"].text == "PROGRAM") program = &action;
  }
  ASSERT_NE(program, nullptr) << run.out;
  EXPECT_EQ((*program)["description"].text, "Erase, program and verify the device");
  bool recommendedVerify = false;
  for (const json::Value& step : (*program)["procedures"].items) {
    recommendedVerify = recommendedVerify ||
                        (step["procedure"].text == "DO_VERIFY_ARRAY" && step["kind"].text == "recommended");
  }
  EXPECT_TRUE(recommendedVerify) << run.out;

  // The core array: 48 rows of 832 bits.
  bool coreArray = false;
  for (const json::Value& array : run.document["arrays"].items) {
    if (array["name"].text == "ARRAY_BITS") {
      coreArray = true;
      EXPECT_EQ(array["length"].AsInteger(), 48 * 832);
      EXPECT_EQ(array["type"].text, "BOOLEAN");
      EXPECT_TRUE(array["initialised"].boolean);
    }
  }
  EXPECT_TRUE(coreArray) << run.out;
}

TEST(InfoCommand, SvfFactsComeFromTheHeader) {
  const inspect::JsonRun run = inspect::RunGadroJson("info --json " + Quote(SampleStapl("small") + "_V.SVF"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.document["format"].text, "SVF");
  EXPECT_EQ(run.document["facts"]["design"].text, "small");
  EXPECT_EQ(run.document["facts"]["usercode"].text, "0000C0DE");  // the header's SILSIG line
  EXPECT_EQ(run.document["facts"]["idcode"].text, "0F1041CF");
  EXPECT_EQ(run.document["ir_length"].AsInteger(), 8);
  EXPECT_GT(run.document["statements"]["SDR"].AsInteger(), 0);
}

TEST(InfoCommand, TextShowsTheFactsAndActions) {
  const CommandResult result = RunGadro("info " + Quote(SampleStapl("secured")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  for (const char* expected : {"design:            secured", "usercode:          5EC00001", "PROGRAM: ",
                               "BOOLEAN[", "Actions:"}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
}

TEST(InfoCommand, NonUtf8NoteTextStillGivesOneJsonDocument) {
  std::string text = ReadWholeFile(SampleStapl("small"));
  text.replace(text.find("\"small\";"), 8, "\"sm\xFF" "all\";");
  const std::string file = inspect::Edited("latin.stp", inspect::WithFreshCrc(text));
  const inspect::JsonRun run = inspect::RunGadroJson("info --json " + Quote(file));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("\"sm\\uFFFDall\""), std::string::npos) << run.out;
}

TEST(InfoCommand, AFileThatIsNotSoundIsRefusedWithItsProblems) {
  std::string text = ReadWholeFile(SampleStapl("small"));
  text.replace(text.find("\"small\";"), 8, "\"smalk\";");
  const std::string file = inspect::Edited("info_crc.stp", text);
  const CommandResult result = RunGadro("info " + Quote(file));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find(file + ":" + std::to_string(inspect::LineOf(text, "\nCRC ") + 1) + ": CRC statement says"),
            std::string::npos)
      << result.out;
  const inspect::JsonRun run = inspect::RunGadroJson("info --json " + Quote(file));
  EXPECT_EQ(run.exitCode, 1);
  ASSERT_EQ(run.document["problems"].items.size(), 1u) << run.out;
  EXPECT_EQ(run.document["problems"].items[0]["rule"].text, "crc");
}

}  // namespace
