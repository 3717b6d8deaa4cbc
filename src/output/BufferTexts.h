#pragma once
// The compressed texts of large bit values, made on threads of their own from the start of a STAPL
// assembly, so that the longest step of the STAPL file (the compressed array encoding) runs beside
// the template reading and the sections written before the arrays.
#include <memory>
#include <string>
#include <thread>
#include <vector>

class gadroBitBuffer;

// The text a bit value is written as: the compressed array form or hexadecimal, with bits still
// waiting for a full byte counted in.
std::string gadroMakeBufferText(const gadroBitBuffer& buffer, bool compressed);

class gadroBufferTexts {
 public:
  gadroBufferTexts() = default;
  // Waits for texts still being made (when the assembly leaves early).
  ~gadroBufferTexts();
  gadroBufferTexts(const gadroBufferTexts&) = delete;
  gadroBufferTexts& operator=(const gadroBufferTexts&) = delete;

  // Starts making the compressed text of buffer on a thread, when it is large enough to repay the
  // thread and not started before. The buffer must stay unchanged until its text is taken.
  void Start(const gadroBitBuffer& buffer);
  // The compressed text of buffer when one was started for it and not taken before: true when it
  // gave one.
  bool Take(const gadroBitBuffer& buffer, std::string& text);

 private:
  struct Job {
    const gadroBitBuffer* buffer;
    std::string text;
    bool made;  // the text is complete
    std::thread thread;
  };
  std::vector<std::unique_ptr<Job>> m_jobs;
};
