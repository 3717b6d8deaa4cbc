// What the host's file readers do with an input that is no file of theirs: a folder, a FIFO, a
// device, or a file larger than any file of the kind. Each is refused at once with a message that
// names the file, without waiting (a FIFO without a writer) and without reading the file's bytes.
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostTestSupport.h"
#include "host/VeskNvm.h"
#include "WithinMemory.h"

namespace {

// Reads the file at path; false with error, or a message through the print service, when refused.
using Reader = std::function<bool(const std::string& path, std::string& error)>;

struct ReaderCase {
  const char* kind;     // as the messages name the file
  std::size_t largest;  // bytes a file of the kind may have
  Reader read;
};

const std::vector<ReaderCase>& Readers() {
  static const std::vector<ReaderCase> readers = {
      {"settings file", 1u << 20, [](const std::string& path, std::string& error) { return DefLoadSettingsFile(path, error); }},
      {"device data file", 16u << 20,
       [](const std::string& path, std::string&) {
         DefSetVariable("DEVICE_DATA_FILE", path);
         const auto record = [](void*, int, char**) { return 0; };
         return YxelReadSection("DEVICE_PROG_INFO", record, nullptr) == 0;
       }},
      {"geometry file", 64u << 20,
       [](const std::string& path, std::string&) {
         DefSetVariable("GEOMETRY_FILE", path);
         return TilmorGetWorld() != nullptr;
       }},
      {"NVM data file", 4u << 20,
       [](const std::string& path, std::string& error) {
         VeskNvmDataHandler handler;
         const bool read = handler.ReadNvmDataFile(path.c_str());
         error = handler.GetLastError();
         return read;
       }},
  };
  return readers;
}

class Bounds : public HostTest {
 protected:
  // A sparse file of size bytes: it costs no disk, and reading it would cost size bytes of memory.
  std::string SparseFile(const std::string& name, off_t size) {
    const std::string path = WriteFile(name, "");
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  }

  std::string Fifo(const std::string& name) {
    const std::string path = Dir() + "/" + name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // What the reader says about the file; empty when it read the file.
  std::string Refusal(const ReaderCase& reader, const std::string& path) {
    m_printed.clear();
    std::string error;
    return reader.read(path, error) ? std::string() : error + AllPrinted();
  }

  std::string Folder(const std::string& name) {
    const std::string path = Dir() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
  }
};

}  // namespace

TEST_F(Bounds, InputsThatAreNoRegularFileAreRefusedAtOnce) {
  for (const ReaderCase& reader : Readers()) {
    const std::string inputs[] = {Folder(std::string("folder of ") + reader.kind), Fifo(std::string("fifo of ") + reader.kind),
                                  "/dev/zero"};
    for (const std::string& input : inputs) {
      const std::string message = Refusal(reader, input);
      EXPECT_NE(message.find("ERROR: " + input + ": the " + reader.kind + " is not a regular file"), std::string::npos)
          << reader.kind << " " << input << ": " << message;
    }
  }
}

TEST_F(Bounds, FilesLargerThanTheirKindAreRefusedByTheirSize) {
  for (const ReaderCase& reader : Readers()) {
    const std::string path = SparseFile(std::string("large ") + reader.kind, static_cast<off_t>(reader.largest) + 1);
    const std::string message = Refusal(reader, path);
    EXPECT_NE(message.find("ERROR: " + path + ": the " + reader.kind + " has " + std::to_string(reader.largest + 1) +
                           " bytes, more than the " + std::to_string(reader.largest) + " bytes it may have"),
              std::string::npos)
        << reader.kind << ": " << message;
  }
}

// The reader's memory stays far below the file's size: a 2 GB NVM data file is refused inside a
// process that may not grow by more than 64 MB.
TEST_F(Bounds, AHugeNvmFileIsRefusedWithinLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  const std::string path = SparseFile("huge.nvm", off_t{2} << 30);
  int signalNumber = 0;
  const int result = RunWithinMemory(64 << 10, [&] {
    VeskNvmDataHandler handler;
    const bool read = handler.ReadNvmDataFile(path.c_str());
    return !read && handler.GetLastError().find("has 2147483648 bytes, more than") != std::string::npos;
  }, signalNumber);
  ASSERT_NE(result, -1) << "the reader was ended by signal " << signalNumber;
  EXPECT_EQ(result, 0);
#endif
}

// A key file, or a line that holds a key text, named as any input of the host: the message names
// the file and the position, and shows no part of the key.
TEST_F(Bounds, NoReaderShowsTheTextOfALine) {
  const std::string key = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";
  const std::string contents[] = {
      "# pass key\n" + key + "\n",
      key + " = 1\n",
      "A = \"" + key + "\" " + key + "\n",
      "[DEVICE_PROG_INFO]\n" + key + " \"" + key + "\n",
      "[" + key + " x]\n",
      "[" + key + "\n",
      "ROWS " + key + "\nCOLS " + key + " " + key + "\n",
      "PARTITION " + key + " 1 0 0 0\n",
      "PARTITION 0 1 0 0 " + key + "\n",
      "PARTITION 0 1 0 0 0\n" + key + "\nEND\n",
      "PARTITION 0 0 0 0 0\nEND " + key + "\n",
  };
  int index = 0;
  int refused = 0;
  for (const ReaderCase& reader : Readers()) {
    for (const std::string& content : contents) {
      const std::string path = WriteFile("input" + std::to_string(index++), content);
      const std::string message = Refusal(reader, path);
      SCOPED_TRACE(std::string(reader.kind) + ": " + content);
      if (message.empty()) continue;  // a sound file of the kind, such as a settings line "<key> = 1"
      ++refused;
      ASSERT_NE(message.find("ERROR: " + path + ":"), std::string::npos) << message;
      const std::string said = message.substr(message.find(path) + path.size());
      for (std::size_t at = 0; at + 6 <= key.size(); ++at) {
        ASSERT_EQ(said.find(key.substr(at, 6)), std::string::npos) << "shows part of the key: " << message;
      }
    }
  }
  EXPECT_GE(refused, 40) << "the files are no files of the readers' kinds";
}
