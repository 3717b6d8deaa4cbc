#pragma once
// Scratch files and captured print output for the array data, core file and boundary-scan tests.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "gadro/GadroParameterMap.h"
#include "host/SysPrint.h"
#include "template/rpParameter.h"

inline std::string WriteScratchFile(const std::string& name, const std::string& content) {
  const std::string path = std::string(GADRO_BINARY_DIR) + "/scratch_" + std::to_string(getpid()) + "_" + name;
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

class PrintCapture {
 public:
  PrintCapture() { m_previous = SysSetPrintSink([this](const std::string& m) { text += m; }); }
  ~PrintCapture() { SysSetPrintSink(m_previous); }
  std::string text;

 private:
  SysPrintSink m_previous;
};

// Stream bit i of a buffer, as "0"/"1" characters.
template <typename Buffer>
std::string BitsOf(const Buffer& buffer, size_t count) {
  std::string bits;
  for (size_t i = 0; i < count; ++i) bits += ((buffer[i / 8] >> (i % 8)) & 1) ? '1' : '0';
  return bits;
}

inline const rpParameter* FindValue(const ParameterMap& store, const std::string& name) {
  auto found = store.find(name);
  return found == store.end() ? nullptr : &found->second;
}
