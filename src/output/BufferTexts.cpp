#include "output/BufferTexts.h"

#include <new>

#include "data/gadroBitBuffer.h"
#include "frame/gadroThreads.h"
#include "output/CompressedString.h"
#include "output/HexString.h"

namespace {

// Below this many bytes the encoding takes less than starting a thread does.
constexpr std::size_t kOwnThreadBytes = 64 * 1024;

}  // namespace

std::string gadroMakeBufferText(const gadroBitBuffer& buffer, bool compressed) {
  const gadroBitBuffer* source = &buffer;
  gadroBitBuffer completed;
  if (source->size() * 8 < source->GetBitCount()) {
    completed = *source;
    completed.Flush();
    source = &completed;
  }
  if (compressed) {
    CompressedString encoder(CompressedString::CapacityHint(source->GetBitCount()));
    encoder.Encode(*source);
    return encoder.TakeText();
  }
  return HexString(source->GetBytes(), static_cast<int>(source->GetBitCount()), std::string()).GetStr();
}

gadroBufferTexts::~gadroBufferTexts() {
  for (const std::unique_ptr<Job>& job : m_jobs)
    if (job->thread.joinable()) job->thread.join();
}

void gadroBufferTexts::Start(const gadroBitBuffer& buffer) {
  if (buffer.size() < kOwnThreadBytes) return;
  for (const std::unique_ptr<Job>& job : m_jobs)
    if (job->buffer == &buffer) return;
  m_jobs.push_back(std::unique_ptr<Job>(new Job{&buffer, std::string(), false, std::thread()}));
  Job& job = *m_jobs.back();
  // With no room for a thread, or none to be had, the text is made where it is written.
  job.thread = gadroStartThread([&job] {
    // Out of memory here, the text is made again where it is written, and fails there.
    try {
      job.text = gadroMakeBufferText(*job.buffer, true);
      job.made = true;
    } catch (...) {
      job.text = std::string();
    }
  });
}

bool gadroBufferTexts::Take(const gadroBitBuffer& buffer, std::string& text) {
  for (const std::unique_ptr<Job>& job : m_jobs) {
    if (job->buffer != &buffer) continue;
    if (!job->thread.joinable()) return false;  // taken before
    job->thread.join();
    if (!job->made) return false;
    text = std::move(job->text);
    return true;
  }
  return false;
}
