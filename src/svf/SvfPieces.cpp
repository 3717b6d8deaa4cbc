#include "svf/SvfPieces.h"

#include <algorithm>

#include "frame/gadroThreads.h"

svfPieces::svfPieces(int count, Format format) : m_count(count), m_format(std::move(format)), m_buffers(kBuffers) {
  for (int i = 0; i < kBuffers; ++i) m_buffers[static_cast<std::size_t>(i)].piece = i;
  const int helpers = std::min(kHelpers, count);
  for (int i = 0; i < helpers; ++i) {
    std::thread helper = gadroStartThread([this] { Help(); });
    if (!helper.joinable()) break;  // no room for more, or none to be had
    m_helpers.push_back(std::move(helper));
  }
}

svfPieces::~svfPieces() { StopHelpers(); }

void svfPieces::StopHelpers() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& helper : m_helpers) helper.join();
  m_helpers.clear();
}

void svfPieces::Help() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop && m_next < m_count) {
    const int piece = m_next++;
    Buffer& buffer = m_buffers[static_cast<std::size_t>(piece % kBuffers)];
    // The buffer is free once the file has taken the piece kBuffers before this one.
    m_changed.wait(lock, [&] { return m_stop || (buffer.piece == piece && !buffer.ready); });
    if (m_stop) break;
    svfTextBuffer text = std::move(buffer.text);
    std::exception_ptr thrown;
    lock.unlock();
    try {
      svfTextOut out(std::move(text));
      m_format(piece, out);
      text = out.TakeText();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    buffer.text = std::move(text);
    buffer.thrown = thrown;
    buffer.ready = true;
    m_changed.notify_all();
  }
}

void svfPieces::PassAll(svfTextOut& out) {
  if (m_helpers.empty()) {
    for (int piece = 0; piece < m_count; ++piece) m_format(piece, out);
    return;
  }
  for (int piece = 0; piece < m_count; ++piece) {
    Buffer& buffer = m_buffers[static_cast<std::size_t>(piece % kBuffers)];
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] { return buffer.piece == piece && buffer.ready; });
      if (buffer.thrown) std::rethrow_exception(buffer.thrown);
    }
    // The helpers leave a ready buffer alone until it is handed back below.
    out.Pass(buffer.text.View());
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      buffer.piece = piece + kBuffers;
      buffer.ready = false;
    }
    m_changed.notify_all();
  }
}
