#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReadWholeFile.h"
#include "ScratchFolder.h"
#include "X25Crc.h"
#include "output/OutputPath.h"
#include "output/OutputRun.h"

namespace {

class OutputPath : public testing::Test {
 protected:
  OutputPath()
      : folder(std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "output_path" /
               testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  ScratchFolder folder;
  gadroOutputState out;
};

}  // namespace

// Every character written reaches the file and the CRC alike, and a file opened anew starts its CRC
// afresh.
TEST_F(OutputPath, TextSpacesAndLineEndsFeedTheCrcOfTheFileTheyReach) {
  out.m_crc.compute_crc("stale", 5);
  const std::string first = folder.File("first.stp");
  gadroOpenProgFile(out, first.c_str());
  EXPECT_EQ(out.m_outputFileName, first);
  gadroWriteFileWithCRC(out, "NOTE");
  gadroWriteSpaceWithCRC(out, 70);  // longer than one chunk of spaces
  gadroWriteFileWithCRC(out, "\"x\";");
  gadroEndLineWithCRC(out);
  gadroWriteSpaceWithCRC(out, 0);
  gadroCloseProgFile(out);
  const std::string expected = "NOTE" + std::string(70, ' ') + "\"x\";\n";
  EXPECT_EQ(ReadWholeFile(first), expected);
  EXPECT_EQ(out.m_crc.crc_value(), X25Crc(expected));
  EXPECT_FALSE(out.m_progFile.fail());

  const std::string second = folder.File("second.stp");
  gadroOpenProgFile(out, second.c_str());
  gadroWriteFileWithCRC(out, "A");
  gadroCloseProgFile(out);
  EXPECT_EQ(ReadWholeFile(second), "A");
  EXPECT_EQ(out.m_crc.crc_value(), X25Crc("A"));
}

TEST_F(OutputPath, AFileThatCannotBeCreatedOrNoNameLeavesTheStreamFailed) {
  gadroOpenProgFile(out, folder.File("no-such-folder/design.stp").c_str());
  EXPECT_TRUE(out.m_progFile.fail());
  gadroOpenProgFile(out, nullptr);
  EXPECT_TRUE(out.m_progFile.fail());
  EXPECT_EQ(out.m_outputFileName, "");
}

// Once another file of the run has failed, this file's text goes nowhere and its stream fails, so
// that the run never counts it as written.
TEST_F(OutputPath, AStoppedRunFailsTheStreamInsteadOfWriting) {
  gadroOutputRun run;
  out.m_outputRun = &run;
  const std::string path = folder.File("design.stp");
  gadroOpenProgFile(out, path.c_str());
  gadroWriteFileWithCRC(out, "kept");
  EXPECT_FALSE(gadroOutputStopped(out));
  run.Fail(std::string());
  EXPECT_TRUE(gadroOutputStopped(out));
  gadroWriteFileWithCRC(out, "dropped");
  gadroCloseProgFile(out);
  EXPECT_TRUE(out.m_progFile.fail());
  EXPECT_EQ(ReadWholeFile(path), "kept");
  EXPECT_EQ(out.m_crc.crc_value(), X25Crc("kept"));
}
