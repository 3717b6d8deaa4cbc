#pragma once
// The pieces of one stretch of an SVF file (the rows of a large die, a batch of them to a piece),
// formatted on helper threads a few pieces ahead of the file, which takes them in their order.
// Piece i is formatted into buffer i % kBuffers, and a buffer is used again once the file has
// taken its piece: memory holds only the pieces in flight, and a long file takes no new memory.
// Without a helper thread to be had, each piece is formatted straight into the file's own buffer.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "svf/SvfText.h"

class svfPieces {
 public:
  static constexpr int kHelpers = 3;
  static constexpr int kBuffers = kHelpers + 2;

  // format writes piece i (0 <= i < count) to the given output; it is called on helper threads.
  using Format = std::function<void(int piece, svfTextOut& out)>;

  svfPieces(int count, Format format);
  // Stops the helpers and waits for them (when the file was given up before its last piece).
  ~svfPieces();
  svfPieces(const svfPieces&) = delete;
  svfPieces& operator=(const svfPieces&) = delete;

  // Formats the pieces and passes them to out in their order. Throws what formatting a piece threw
  // (no memory) and what out throws (svfWriteEnded).
  void PassAll(svfTextOut& out);

 private:
  struct Buffer {
    svfTextBuffer text;
    int piece = 0;  // the piece it holds, or is for next
    bool ready = false;
    std::exception_ptr thrown;
  };
  void Help();
  void StopHelpers();

  const int m_count;
  const Format m_format;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Buffer> m_buffers;
  std::vector<std::thread> m_helpers;
  int m_next = 0;  // the next piece for a helper to take
  bool m_stop = false;
};
