#pragma once
// Buffered text output of one SVF file. SVF files of a large die run to tens of megabytes, so
// lines are formatted into one reusable buffer that goes to the file's own stream in large pieces.
// The formatters write every character they claim: no room is cleared before it is written.
#include <cstdint>
#include <ostream>
#include <string_view>

#include "frame/gadroHexDigit.h"
#include "output/OutputRun.h"
#include "svf/SvfTextBuffer.h"

// Ends the writing of a file: its run was stopped by another writer, or its stream failed.
struct svfWriteEnded {};

class svfTextOut {
 public:
  static constexpr std::size_t kSpillSize = 1 << 18;

  // run, when given, is checked at each spill so that a failure elsewhere ends this file too.
  explicit svfTextOut(std::ostream& file, const gadroOutputRun* run = nullptr) : m_file(&file), m_run(run) {
    m_text.Reserve(2 * kSpillSize);
  }
  // A piece of a file formatted apart (on another thread) into buffer, emptied first and used for
  // its room: the piece keeps all its text for TakeText.
  explicit svfTextOut(svfTextBuffer buffer) : m_text(std::move(buffer)), m_file(nullptr), m_run(nullptr) {
    m_text.Clear();
  }

  svfTextBuffer TakeText() { return std::move(m_text); }
  // A piece formatted apart goes to the file after what is buffered.
  void Pass(std::string_view piece) {
    Spill();
    m_file->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (m_file->fail()) throw svfWriteEnded();
  }

  // One statement or comment line.
  void Line(std::string_view line) {
    m_text.Append(line);
    End();
  }
  // A section's tag line and the two lines that set the pause states.
  void OpenSection(std::string_view tag) {
    Line(tag);
    Line("ENDIR IRPAUSE;");
    Line("ENDDR DRPAUSE;");
  }
  void CloseSection() {
    Line("! ZLV_TE_TAG halt");
    End();
  }
  void Put(std::string_view piece) { m_text.Append(piece); }
  // value as exactly digits uppercase hexadecimal characters, most significant first.
  void Hex(uint64_t value, int digits) {
    if (digits <= 0) return;
    gadroWriteHex(m_text.Extend(static_cast<std::size_t>(digits)), value, digits);
  }
  // Room for n more characters, returned for the caller to fill: the data loops of a row claim
  // the whole row at once and write their lines in place.
  char* Grow(std::size_t n) {
    if (m_text.Size() >= kSpillSize) Spill();
    return m_text.Extend(n);
  }
  void Dec(long long value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[n++] = '-';
    char* at = m_text.Extend(static_cast<std::size_t>(n));
    while (n > 0) *at++ = digits[--n];
  }
  // Ends the current line; hands the buffer to the stream once it is large.
  void End() {
    m_text.PushBack('\n');
    if (m_text.Size() >= kSpillSize) Spill();
  }
  // Throws svfWriteEnded when the run is stopped or the stream has failed.
  void Spill() {
    if (m_file == nullptr) return;  // a piece keeps its text
    if (m_run != nullptr && m_run->Stopped()) throw svfWriteEnded();
    if (!m_text.Empty()) m_file->write(m_text.View().data(), static_cast<std::streamsize>(m_text.Size()));
    m_text.Clear();
    if (m_file->fail()) throw svfWriteEnded();
  }

 private:
  svfTextBuffer m_text;
  std::ostream* m_file;
  const gadroOutputRun* m_run;
};
