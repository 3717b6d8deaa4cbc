#include "svf/SvfFiles.h"

#include "frame/gadroMessage.h"
#include "frame/gadroThreads.h"
#include "output/OutputStream.h"

svfFiles::svfFiles(const std::string& staplName, const std::vector<std::string>& suffixes, gadroOutputRun& run)
    : m_run(run) {
  for (const std::string& suffix : suffixes) m_files.emplace_back(staplName + "_" + suffix + ".SVF", suffix);
}

svfFiles::~svfFiles() {
  if (m_threads.empty()) return;
  m_run.Stop();
  for (std::thread& thread : m_threads) thread.join();
}

bool svfFiles::Create(bool holdsKeys) {
  for (File& file : m_files) {
    std::string reason;
    if (!gadroOpenOutputFile(file.stream, file.name, holdsKeys, reason)) {
      m_run.Fail(gadroErrorText("cannot create SVF file " + file.name + ": " + reason + "\n"));
      return false;
    }
  }
  return true;
}

void svfFiles::Start(const svfInputs& in, gadroThreadPlaces& places) {
  m_threads.reserve(m_files.size());
  std::vector<File*> here;
  for (File& file : m_files) {
    std::thread thread = places.Start([this, &file, &in] { Write(file, in); });
    if (thread.joinable()) {
      m_threads.push_back(std::move(thread));
    } else {
      here.push_back(&file);  // no room for a thread, or none to be had
    }
  }
  // After the others have started, so that they run beside these.
  for (File* file : here) Write(*file, in);
}

void svfFiles::Finish() {
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
  if (m_thrown) std::rethrow_exception(m_thrown);
}

void svfFiles::Write(File& file, const svfInputs& in) {
  try {
    svfTextOut out(file.stream, &m_run);
    svfFileSections(out, in, file.suffix);
    out.Spill();
  } catch (const svfWriteEnded&) {
    // Stopped by another writer, or this file's stream failed: told apart below.
  } catch (...) {
    std::lock_guard<std::mutex> lock(m_thrownMutex);
    if (!m_thrown) m_thrown = std::current_exception();
    m_run.Fail(std::string());
  }
  file.stream.close();
  if (file.stream.fail()) m_run.Fail(gadroErrorText("cannot write SVF file " + file.name + "\n"));
}
