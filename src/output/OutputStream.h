#pragma once
// An output file of a run (STAPL or SVF) on a stream of its own: a file of the file system, or the
// buffer of the host's output sink when one is set (host/SysOutput.h).
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class gadroOutputStream : public std::ostream {
 public:
  gadroOutputStream() : std::ostream(nullptr) {}
  gadroOutputStream(const gadroOutputStream&) = delete;
  gadroOutputStream& operator=(const gadroOutputStream&) = delete;

  // Opens fileName, replacing it; a file that will hold key material is made readable and writable
  // by its owner only before anything is written to it. False when it cannot be created; reason
  // then holds the system's words ("No such file or directory").
  bool Open(const std::string& fileName, bool holdsKeys, std::string& reason);
  bool is_open() const { return m_open; }
  // Flushes and closes; a failure to do so sets failbit.
  void close();

 private:
  std::unique_ptr<std::streambuf> m_buffer;  // kept after close, so that the state stays readable
  bool m_open = false;
};

// Opens file on fileName as gadroOutputStream::Open does.
bool gadroOpenOutputFile(gadroOutputStream& file, const std::string& fileName, bool holdsKeys, std::string& reason);
