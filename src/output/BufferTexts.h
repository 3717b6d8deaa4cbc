#pragma once
// The texts of a store's compressed buffers, made on threads of their own from the start of a
// STAPL assembly, so that the longest step of the STAPL file (the compressed array encoding)
// runs beside the template reading and the sections written before the arrays.
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gadro/GadroParameterMap.h"

class gadroBitBuffer;
class rpParameter;

// The text a buffer value is written as: the compressed array form or hexadecimal, with bits
// still waiting for a full byte counted in.
std::string gadroMakeBufferText(const gadroBitBuffer& buffer, bool compressed);

class gadroBufferTexts {
 public:
  gadroBufferTexts() = default;
  // Waits for texts still being made (when the assembly leaves early).
  ~gadroBufferTexts();
  gadroBufferTexts(const gadroBufferTexts&) = delete;
  gadroBufferTexts& operator=(const gadroBufferTexts&) = delete;

  // Starts a thread for each compressed buffer of the store without its text, large enough to
  // repay the thread. The buffers must stay unchanged while their texts are made.
  void Start(const ParameterMap& store);
  // Gives the parameter its text when one was started for it and its buffer: true when it did.
  bool Take(rpParameter& parameter);

 private:
  struct Job {
    const rpParameter* parameter;
    const gadroBitBuffer* buffer;
    std::string text;
    bool made;  // the text is complete
    std::thread thread;
  };
  std::vector<std::unique_ptr<Job>> m_jobs;
};
