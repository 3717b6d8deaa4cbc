// Programming and verification of the FPGA array row by row, and the lock pattern.
#include <algorithm>
#include <cstring>
#include <string>

#include "svf/SvfInputs.h"
#include "svf/SvfPieces.h"
#include "svf/SvfSteps.h"

namespace {
// Writes "!Number of Rows" when the row count is known.
void svfRowCountLine(svfTextOut& out, const svfInputs& in) {
  if (!in.rows) return;
  out.Put("!Number of Rows ");
  out.Line(*in.rows);
}

void svfAddressIncrement(svfTextOut& out) {
  out.Line("! Address Increment ");
  svfInstruction(out, kSvfAddress);
  out.Line("SDR 2 TDI (3);");
  svfIdleTck(out);
}

void svfLoadPlainRow(svfTextOut& out, const gadroBitBuffer* block, int& cursor, int tiles) {
  static constexpr std::string_view kWord = "SDR 26 TDI (0000000);\nRUNTEST IDLE 3 TCK;\n";
  static constexpr std::size_t kDigitsAt = kWord.find('(') + 1;
  svfInstruction(out, kSvfLoadRow);
  if (block == nullptr || tiles <= 0) return;
  const std::size_t words = 8 * static_cast<std::size_t>(tiles);
  char* line = out.Grow(words * kWord.size());
  for (std::size_t i = 0; i < words; ++i, line += kWord.size()) {
    const unsigned lo = static_cast<unsigned>(cursor);
    std::memcpy(line, kWord.data(), kWord.size());
    gadroWriteHex(line + kDigitsAt, block->ReadBits(lo + 25, lo), 7);
    cursor += 26;
  }
}

void svfLoadEncRow(svfTextOut& out, const gadroBitBuffer* block, int& cursor, int tiles) {
  static constexpr std::string_view kBlock =
      "SDR 128 TDI (00000000000000000000000000000000);\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-4 SEC;\n";
  static constexpr std::size_t kDigitsAt = kBlock.find('(') + 1;
  svfInstruction(out, kSvfLoadEncRow);
  if (block == nullptr || tiles <= 0) return;
  const std::size_t blocks = 2 * static_cast<std::size_t>(tiles);
  char* line = out.Grow(blocks * kBlock.size());
  for (std::size_t i = 0; i < blocks; ++i, line += kBlock.size()) {
    const unsigned lo = static_cast<unsigned>(cursor);
    std::memcpy(line, kBlock.data(), kBlock.size());
    for (unsigned word = 0; word < 4; ++word)
      gadroWriteHex(line + kDigitsAt + 8 * (3 - word), block->ReadBits(lo + 32 * word + 31, lo + 32 * word), 8);
    cursor += 128;
  }
}

// What tells the encrypted array and lock sections from the plain ones.
struct svfArrayForm {
  const char* programTag;
  const char* verifyTag;
  bool initAes;
  void (*loadRow)(svfTextOut&, const gadroBitBuffer*, int&, int);
  int bitsPerTile;  // what loadRow takes of the block for each tile of a row
  bool rlockCommentFirst;  // the lock's program step names itself before its statements
};

constexpr svfArrayForm kPlainArray{"! ZLV_TE_TAG program_array",
                                   "! ZLV_TE_TAG verify_array",
                                   false,
                                   svfLoadPlainRow,
                                   8 * 26,
                                   true};
constexpr svfArrayForm kEncArray{"! ZLV_TE_TAG enc_program_array",
                                 "! ZLV_TE_TAG enc_verify_array",
                                 true,
                                 svfLoadEncRow,
                                 2 * 128,
                                 false};

void svfProgramRowSteps(svfTextOut& out) {
  out.Line("!PROGRAM");
  svfInstruction(out, kSvfProgramRow);
  svfRunPoll(out, "4E-3");
  svfAddressIncrement(out);
}

// The two verify steps of one row; the register value shifted before each read is 3 in program
// files and 0 in the verify file.
void svfVerifyRowSteps(svfTextOut& out, bool programFile) {
  const char* shift = programFile ? "SDR 2 TDI (3);" : "SDR 2 TDI (0);";
  const struct {
    const char* comment;
    svfOpcode instruction;
  } steps[] = {{"! Verify0", kSvfVerify0}, {"! Verify1", kSvfVerify1}};
  for (const auto& step : steps) {
    out.Line(step.comment);
    svfInstruction(out, step.instruction);
    out.Line(shift);
    svfRunPoll(out, "1E-3");
    svfInstruction(out, step.instruction);
    out.Line("SDR 2 TDI (3) TDO (0);");
  }
  svfAddressIncrement(out);
}

// Rows from first on (counting in the order they are written), count of them, labelled counting
// down, each followed by the steps of its section.
void svfArrayRows(svfTextOut& out, const svfArrayForm& form, bool verify, bool programFile, const svfInputs& in,
                  int first, int count) {
  int cursor = first * in.tileCount * form.bitsPerTile;
  for (int row = in.rowCount - first; count-- > 0;) {
    out.Put("!Load FPGA Array data : Row ");
    out.Dec(--row);
    out.End();
    form.loadRow(out, in.arrayData, cursor, in.tileCount);
    if (verify) {
      svfVerifyRowSteps(out, programFile);
    } else {
      svfProgramRowSteps(out);
    }
  }
}

// The rows of a large die are formatted in batches on helper threads, a few ahead of the file
// (svfPieces); a small die's rows go to the file as they are formatted. The batches are small, as
// the buffers in flight (svfPieces::kBuffers of them) each grow to hold a batch.
constexpr int kRowsPerBatch = 8;
constexpr int kRowsOfSmallDie = 32;

void svfArrayRowsInBatches(svfTextOut& out, const svfArrayForm& form, bool verify, bool programFile,
                           const svfInputs& in) {
  if (in.rowCount <= kRowsOfSmallDie || in.tileCount <= 0) {
    svfArrayRows(out, form, verify, programFile, in, 0, in.rowCount);
    return;
  }
  const int batches = (in.rowCount + kRowsPerBatch - 1) / kRowsPerBatch;
  svfPieces pieces(batches, [&form, verify, programFile, &in](int batch, svfTextOut& piece) {
    const int first = batch * kRowsPerBatch;
    svfArrayRows(piece, form, verify, programFile, in, first, std::min(kRowsPerBatch, in.rowCount - first));
  });
  pieces.PassAll(out);
}

// A program or verify section: the rows of the block in their order.
void svfArraySection(svfTextOut& out, const svfArrayForm& form, bool verify, bool programFile,
                     const svfInputs& in) {
  out.OpenSection(verify ? form.verifyTag : form.programTag);
  if (form.initAes) svfInitAes(out);
  svfResetAddress(out);
  out.Line(verify ? "!Verify FPGA Array" : "!Programming FPGA Array");
  svfRowCountLine(out, in);
  if (in.arrayData != nullptr) svfArrayRowsInBatches(out, form, verify, programFile, in);
  out.CloseSection();
}

void svfRlockSection(svfTextOut& out, const svfArrayForm& form, const svfInputs& in) {
  out.OpenSection("! ZLV_TE_TAG Program Rlock");
  if (const gadroBitBuffer* block = in.rlockPattern) {
    out.Line("!Load RLock data.");
    int cursor = 0;
    form.loadRow(out, block, cursor, in.tileCount);
    if (form.rlockCommentFirst) out.Line("!PROGRAM");
    svfInstruction(out, kSvfProgramRlock);
    svfIdleTck(out);
    if (!form.rlockCommentFirst) out.Line("!PROGRAM");
    svfWaitNoop(out, "4E-3");
  }
  out.CloseSection();
}
}  // namespace

void svfProgramArray(svfTextOut& out, const svfInputs& in) {
  svfArraySection(out, in.encryptCore ? kEncArray : kPlainArray, false, false, in);
}

void svfVerifyArray(svfTextOut& out, const svfInputs& in, bool programFile) {
  svfArraySection(out, in.encryptCore ? kEncArray : kPlainArray, true, programFile, in);
}

void svfProgramRlock(svfTextOut& out, const svfInputs& in) {
  svfRlockSection(out, in.encryptCore ? kEncArray : kPlainArray, in);
}
