// The pieces of an SVF stretch formatted ahead on helper threads reach the file whole and in their
// order, however unevenly they take their time and whether or not a helper can be had; a piece
// that throws, or a file that fails, ends the stretch with that exception and no helper left
// running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "CpuMask.h"
#include "svf/SvfPieces.h"

namespace {

// Piece i: a line naming it, long enough (with size) to need more than one buffer's first room.
void FormatPiece(int piece, svfTextOut& out, std::size_t size) {
  out.Put("piece ");
  out.Dec(piece);
  out.End();
  char* fill = out.Grow(size);
  for (std::size_t i = 0; i < size; ++i) fill[i] = static_cast<char>('a' + (piece + static_cast<int>(i)) % 26);
  out.End();
}

std::string Expected(int count, std::size_t size) {
  svfTextOut whole{svfTextBuffer()};
  for (int piece = 0; piece < count; ++piece) FormatPiece(piece, whole, size);
  return std::string(whole.TakeText().View());
}

// A stream that takes limit characters and then fails.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::size_t limit) : m_limit(limit) {}

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (static_cast<std::size_t>(n) > m_limit) return 0;
    m_limit -= static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override { return xsputn(nullptr, 1) == 1 ? c : traits_type::eof(); }

 private:
  std::size_t m_limit;
};

TEST(SvfPieces, EveryPieceReachesTheFileInItsOrderWithAndWithoutHelpers) {
  struct Case {
    int cpus;  // 0: the process's own mask
    int count;
    std::size_t size;
  };
  for (const Case& c : {Case{0, 1, 10}, Case{0, 5, 100}, Case{0, 40, 3000}, Case{0, 200, 70000}, Case{1, 40, 3000},
                        Case{2, 40, 3000}}) {
    SCOPED_TRACE(std::to_string(c.cpus) + " cpus, " + std::to_string(c.count) + " pieces");
    std::unique_ptr<CpuMask> mask;
    if (c.cpus > 0) mask = std::make_unique<CpuMask>(c.cpus);
    std::ostringstream file;
    {
      svfTextOut out(file);
      // Pieces take uneven times, so that helpers finish them out of their order.
      svfPieces pieces(c.count, [&](int piece, svfTextOut& to) {
        if (piece % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200 * (piece % 7)));
        FormatPiece(piece, to, c.size);
      });
      out.Put("head\n");
      pieces.PassAll(out);
      out.Spill();
    }
    EXPECT_EQ(file.str(), "head\n" + Expected(c.count, c.size));
  }
}

TEST(SvfPieces, AThrowingPieceEndsTheStretchAfterThePiecesBeforeIt) {
  for (int cpus : {0, 1}) {
    SCOPED_TRACE(std::to_string(cpus) + " cpus");
    std::unique_ptr<CpuMask> mask;
    if (cpus > 0) mask = std::make_unique<CpuMask>(cpus);
    std::ostringstream file;
    std::atomic<int> formatted{0};
    {
      svfTextOut out(file);
      svfPieces pieces(100, [&](int piece, svfTextOut& to) {
        ++formatted;
        if (piece == 17) throw std::runtime_error("piece 17");
        FormatPiece(piece, to, 50);
      });
      try {
        pieces.PassAll(out);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "piece 17");
      }
      out.Spill();
    }
    EXPECT_EQ(file.str(), Expected(17, 50));
    // Helpers run only a few pieces ahead of the file, and none is left running.
    EXPECT_LE(formatted.load(), 17 + 1 + svfPieces::kBuffers + svfPieces::kHelpers);
  }
}

TEST(SvfPieces, AFailingFileStopsTheHelpers) {
  for (int cpus : {0, 1}) {
    SCOPED_TRACE(std::to_string(cpus) + " cpus");
    std::unique_ptr<CpuMask> mask;
    if (cpus > 0) mask = std::make_unique<CpuMask>(cpus);
    FailingBuffer buffer(5000);
    std::ostream file(&buffer);
    std::atomic<int> formatted{0};
    {
      svfTextOut out(file);
      svfPieces pieces(10000, [&](int piece, svfTextOut& to) {
        ++formatted;
        FormatPiece(piece, to, 1000);
      });
      EXPECT_THROW(pieces.PassAll(out), svfWriteEnded);
    }
    EXPECT_LT(formatted.load(), 10000);
  }
}

}  // namespace
