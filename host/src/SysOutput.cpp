#include "host/SysOutput.h"

#include <mutex>

namespace {

std::mutex g_mutex;
SysOutputSink g_sink;

}  // namespace

SysOutputSink SysSetOutputSink(SysOutputSink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  SysOutputSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

bool SysOutputSinkSet() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<bool>(g_sink);
}

std::unique_ptr<std::streambuf> SysOpenOutputBuffer(const std::string& fileName, bool holdsKeys) {
  SysOutputSink sink;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    sink = g_sink;
  }
  return sink ? sink(fileName, holdsKeys) : nullptr;
}
