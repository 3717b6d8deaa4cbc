#include "output/BufferTexts.h"

#include <new>

#include "data/gadroBitBuffer.h"
#include "frame/gadroThreads.h"
#include "output/HexString.h"
#include "template/CompressedString.h"
#include "template/rpParameter.h"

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
  if (compressed) return CompressedString(CompressedString::CapacityHint(source->GetBitCount())).Encode(*source);
  return HexString(source->GetBytes(), static_cast<int>(source->GetBitCount()), std::string())
      .GetStr();
}

gadroBufferTexts::~gadroBufferTexts() {
  for (const std::unique_ptr<Job>& job : m_jobs)
    if (job->thread.joinable()) job->thread.join();
}

void gadroBufferTexts::Start(const ParameterMap& store) {
  for (const auto& entry : store) {
    const rpParameter& parameter = entry.second;
    if (parameter.m_isBuffer == 0 || !parameter.m_compressed || parameter.m_hasText || parameter.m_buffer == nullptr ||
        parameter.m_buffer->size() < kOwnThreadBytes)
      continue;
    m_jobs.push_back(std::unique_ptr<Job>(new Job{&parameter, parameter.m_buffer, std::string(), false, std::thread()}));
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
}

bool gadroBufferTexts::Take(rpParameter& parameter) {
  for (const std::unique_ptr<Job>& job : m_jobs) {
    if (job->parameter != &parameter || job->buffer != parameter.m_buffer || !parameter.m_compressed) continue;
    if (!job->thread.joinable()) return false;  // taken before, and the parameter was set anew since
    job->thread.join();
    if (!job->made) return false;
    parameter.m_text = std::move(job->text);
    parameter.m_hasText = true;
    return true;
  }
  return false;
}
