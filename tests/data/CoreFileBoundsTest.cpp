// Core data files the die cannot have: a folder, a FIFO or a device is refused at once (a FIFO is
// never waited on), and a file larger than the die's rows can fill is refused by its size before
// a byte of it is read or room is taken for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"
#include "WithinMemory.h"
#include "data/ArrayData.h"

namespace {

class CoreFileBounds : public ::testing::Test {
 protected:
  // A die of 2 rows of 3 plain or 4 encrypted bits: its core data fill at most 2 * 3 * 4 bytes.
  void SetUp() override {
    store.emplace("NumberOfMapRows", rpParameter("2"));
    store.emplace("RowBits", rpParameter("3"));
    store.emplace("EncRowBits", rpParameter("4"));
  }
  GadroErrorCode::GadroError_t Encode(const std::string& path) {
    return gadroEncodeArrayData(array, security, target, path);
  }
  gadroArrayState array;
  gadroSecurityState security;
  ParameterMap store;
  ParameterMap* target = &store;
};

}  // namespace

TEST_F(CoreFileBounds, InputsThatAreNoRegularFileAreRefusedAtOnce) {
  const std::string fifo = WriteScratchFile("core.fifo", "");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = WriteScratchFile("core.folder", "");
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    PrintCapture capture;
    EXPECT_EQ(Encode(path), GadroErrorCode::eArrayDataError) << path;
    EXPECT_NE(capture.text.find("core data file " + path + " is not a regular file"), std::string::npos)
        << capture.text;
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(folder);
}

TEST_F(CoreFileBounds, AFileLargerThanTheDiesRowsCanFillIsRefusedByItsSize) {
  const struct {
    const char* name;
    std::string content;
    bool accepted;
  } cases[] = {
      {"rows padded to the bound", "101    \n011    \n110    \n", true},
      {"one byte past the bound", "101    \n011    \n110     \n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintCapture capture;
    const std::string path = WriteScratchFile("bound.dat", c.content);
    const GadroErrorCode::GadroError_t result = Encode(path);
    if (c.accepted) {
      EXPECT_EQ(result, GadroErrorCode::eSuccess) << capture.text;
    } else {
      EXPECT_EQ(result, GadroErrorCode::eArrayDataError);
      EXPECT_NE(capture.text.find("core data file " + path + " has 25 bytes; the lock row and the 2 rows of this die "
                                  "(NumberOfMapRows) of at most 4 bits fill at most 24"),
                std::string::npos)
          << capture.text;
    }
  }
}

// The largest die's core data fill 46 MB; a 2 GB file is refused inside a process that may not
// grow by more than 64 MB.
TEST_F(CoreFileBounds, AHugeCoreFileIsRefusedWithinLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  store.insert_or_assign("NumberOfMapRows", rpParameter("3000"));
  store.insert_or_assign("RowBits", rpParameter("6240"));
  store.insert_or_assign("EncRowBits", rpParameter("7680"));
  const std::string path = WriteScratchFile("huge.dat", "");
  ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
  int signalNumber = 0;
  const int result = RunWithinMemory(64 << 10, [&] {
    PrintCapture capture;
    const bool refused = Encode(path) == GadroErrorCode::eArrayDataError;
    return refused && capture.text.find("has 2147483648 bytes") != std::string::npos;
  }, signalNumber);
  std::filesystem::remove(path);
  ASSERT_NE(result, -1) << "the reader was ended by signal " << signalNumber;
  EXPECT_EQ(result, 0);
#endif
}
