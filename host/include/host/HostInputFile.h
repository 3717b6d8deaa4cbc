#pragma once
// Reading a whole input file as the host's readers and the gadro command do: only a regular file
// is read (a folder, a FIFO or a device such as /dev/zero is refused at once, a FIFO is never
// waited on), and a file larger than its reader's bound is refused by its size before a byte of it
// is read, so that a huge file costs no memory.
#include <cstddef>
#include <string>

namespace host_file {

enum class ReadStatus { kRead, kCannotOpen, kRefused };

// kRead: content holds the file. kCannotOpen: the file does not exist or cannot be opened (reason
// gives the system's words). kRefused: reason says why, for a message naming the file before it:
// "is not a regular file", "has 2147483648 bytes, more than the 4194304 bytes it may have".
ReadStatus ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string& reason);

}  // namespace host_file
