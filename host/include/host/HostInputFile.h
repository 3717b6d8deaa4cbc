#pragma once
// Reading an input file as the host's readers and the gadro command do: only a regular file is read
// (a folder, a FIFO or a device such as /dev/zero is refused at once, a FIFO is never waited on),
// and a file larger than its reader's bound is refused by its size before a byte of it is read, so
// that a huge file costs no memory. A reader takes the whole file at once, or reads it in pieces.
#include <cstddef>
#include <string>

namespace host_file {

enum class ReadStatus { kRead, kCannotOpen, kRefused };

// kRead: content holds the file. kCannotOpen: the file does not exist or cannot be opened (reason
// gives the system's words). kRefused: reason says why, for a message naming the file before it:
// "is not a regular file", "has 2147483648 bytes, more than the 4194304 bytes it may have".
ReadStatus ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string& reason);

// An input file read piece by piece, for a reader that holds no more of it than a piece.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // kRead when path is a regular file of at most maxBytes, now open; otherwise as ReadInputFile.
  ReadStatus Open(const std::string& path, std::size_t maxBytes, std::string& reason);
  // The size the file had when it was opened.
  std::size_t Size() const { return m_size; }
  // Reads the next bytes into buffer, at most size of them; gives how many, 0 at the end of the
  // file. -1 when the file cannot be read, or has grown past its bound while it was read, with
  // reason as ReadInputFile gives it ("has grown past the 4194304 bytes it may have").
  long Read(char* buffer, std::size_t size, std::string& reason);

 private:
  int m_fd = -1;
  std::size_t m_maxBytes = 0;
  std::size_t m_size = 0;
  std::size_t m_have = 0;  // bytes read so far
};

}  // namespace host_file
