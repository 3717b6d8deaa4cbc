#pragma once
// The SVF files of one STAPL file, each with a stream of its own and written on a thread of its
// own, beside the STAPL file that the calling thread writes. The files are created in the calling
// thread, in their order, so that a file that cannot be created is reported as it always was.
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/gadroThreads.h"
#include "output/OutputRun.h"
#include "output/OutputStream.h"
#include "svf/SvfInputs.h"

class svfFiles {
 public:
  // The files "<staplName>_<suffix>.SVF" of the suffixes, in their order.
  svfFiles(const std::string& staplName, const std::vector<std::string>& suffixes, gadroOutputRun& run);
  // Stops and waits for writers still running (when the calling thread leaves early).
  ~svfFiles();
  svfFiles(const svfFiles&) = delete;
  svfFiles& operator=(const svfFiles&) = delete;

  // Creates the files, readable and writable by their owner only when holdsKeys; at the first that
  // cannot be created the run fails and the rest are not created.
  bool Create(bool holdsKeys);
  // One writer thread per file, in the places held for them first; in must stay unchanged until
  // Finish. A file that finds no thread is written here, before Start returns.
  void Start(const svfInputs& in, gadroThreadPlaces& places);
  // Waits for the writers; an exception that ended one (no memory) is thrown again here.
  void Finish();

 private:
  struct File {
    File(std::string name, std::string suffix) : name(std::move(name)), suffix(std::move(suffix)) {}
    std::string name;
    std::string suffix;
    gadroOutputStream stream;
  };
  void Write(File& file, const svfInputs& in);

  gadroOutputRun& m_run;
  std::deque<File> m_files;  // in place: a stream does not move
  std::vector<std::thread> m_threads;
  std::exception_ptr m_thrown;
  std::mutex m_thrownMutex;
};
