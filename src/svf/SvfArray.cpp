// Programming and verification of the FPGA array row by row, and the lock pattern.
#include <array>
#include <cstring>

#include "GadroGenerator.h"
#include "svf/SvfText.h"

namespace {
// The parameter's own block while it still holds one; once a STAPL file has turned it into text,
// the generator member that it referred to, so that every SVF file of a run carries the data.
const gadroBitBuffer* svfDataBlock(const rpParameter* parameter, const gadroBitBuffer& member) {
  if (parameter == nullptr) return nullptr;
  if (parameter->m_isBuffer != 0 && parameter->m_buffer != nullptr) return parameter->m_buffer;
  return member.m_bitCount > 0 ? &member : nullptr;
}

// Writes "!Number of Rows" when the row count is known; returns the row count.
int svfRowCount(const ParameterMap* store, svfTextOut& out) {
  const rpParameter* rows = svfFindParameter(store, "NumberOfMapRows");
  if (rows == nullptr) return 0;
  out.Put("!Number of Rows ");
  out.Line(rows->m_text);
  return svfDecimal(rows->m_text);
}

int svfTileCount(const ParameterMap* store) {
  const rpParameter* tiles = svfFindParameter(store, "NumberOfSDTiles");
  return tiles == nullptr ? 0 : svfDecimal(tiles->m_text);
}

void svfAddressIncrement(svfTextOut& out) {
  out.Line("! Address Increment ");
  out.Line("SIR 8 TDI (87);");
  out.Line("SDR 2 TDI (3);");
  out.Line("RUNTEST IDLE 3 TCK;");
}

void svfLoadPlainRow(svfTextOut& out, const gadroBitBuffer* block, int& cursor, int tiles) {
  static constexpr std::string_view kWord = "SDR 26 TDI (0000000);\nRUNTEST IDLE 3 TCK;\n";
  static constexpr std::size_t kDigitsAt = kWord.find('(') + 1;
  out.Line("SIR 8 TDI (89);");
  if (block == nullptr || tiles <= 0) return;
  const std::size_t words = 8 * static_cast<std::size_t>(tiles);
  char* line = out.Grow(words * kWord.size());
  for (std::size_t i = 0; i < words; ++i, line += kWord.size()) {
    const unsigned lo = static_cast<unsigned>(cursor);
    std::memcpy(line, kWord.data(), kWord.size());
    svfTextOut::HexAt(line + kDigitsAt, block->ReadBits(lo + 25, lo), 7);
    cursor += 26;
  }
}

void svfLoadEncRow(svfTextOut& out, const gadroBitBuffer* block, int& cursor, int tiles) {
  static constexpr std::string_view kBlock =
      "SDR 128 TDI (00000000000000000000000000000000);\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-4 SEC;\n";
  static constexpr std::size_t kDigitsAt = kBlock.find('(') + 1;
  out.Line("SIR 8 TDI (DF);");
  if (block == nullptr || tiles <= 0) return;
  const std::size_t blocks = 2 * static_cast<std::size_t>(tiles);
  char* line = out.Grow(blocks * kBlock.size());
  for (std::size_t i = 0; i < blocks; ++i, line += kBlock.size()) {
    const unsigned lo = static_cast<unsigned>(cursor);
    std::memcpy(line, kBlock.data(), kBlock.size());
    for (unsigned word = 0; word < 4; ++word)
      svfTextOut::HexAt(line + kDigitsAt + 8 * (3 - word), block->ReadBits(lo + 32 * word + 31, lo + 32 * word), 8);
    cursor += 128;
  }
}

// What tells the encrypted array and lock sections from the plain ones.
struct svfArrayForm {
  const char* programTag;
  const char* verifyTag;
  bool initAes;
  void (*loadRow)(svfTextOut&, const gadroBitBuffer*, int&, int);
  std::array<const char*, 3> rlockProgram;  // the lock's program step, in its order
};

constexpr svfArrayForm kPlainArray{"! ZLV_TE_TAG program_array",
                                   "! ZLV_TE_TAG verify_array",
                                   false,
                                   svfLoadPlainRow,
                                   {"!PROGRAM", "SIR 8 TDI (8C);", "RUNTEST IDLE 3 TCK;"}};
constexpr svfArrayForm kEncArray{"! ZLV_TE_TAG enc_program_array",
                                 "! ZLV_TE_TAG enc_verify_array",
                                 true,
                                 svfLoadEncRow,
                                 {"SIR 8 TDI (8C);", "RUNTEST IDLE 3 TCK;", "!PROGRAM"}};

void svfProgramRowSteps(svfTextOut& out) {
  out.Line("!PROGRAM");
  out.Line("SIR 8 TDI (83);");
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "4E-3");
  svfAddressIncrement(out);
}

// The two verify steps of one row; the register value shifted before each read is 3 in program
// files and 0 in the verify file.
void svfVerifyRowSteps(svfTextOut& out, bool programFile) {
  const char* shift = programFile ? "SDR 2 TDI (3);" : "SDR 2 TDI (0);";
  out.Line("! Verify0");
  out.Line("SIR 8 TDI (8D);");
  out.Line(shift);
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "1E-3");
  out.Line("SIR 8 TDI (8D);");
  out.Line("SDR 2 TDI (3) TDO (0);");
  out.Line("! Verify1");
  out.Line("SIR 8 TDI (8E);");
  out.Line(shift);
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "1E-3");
  out.Line("SIR 8 TDI (8E);");
  out.Line("SDR 2 TDI (3) TDO (0);");
  svfAddressIncrement(out);
}

// A program or verify section: the rows of the block in their order, labelled counting down,
// each followed by the steps of its section.
void svfArraySection(svfTextOut& out, const svfArrayForm& form, bool verify, bool programFile,
                     const ParameterMap* store, const gadroBitBuffer& arrayData) {
  out.OpenSection(verify ? form.verifyTag : form.programTag);
  if (form.initAes) svfInitAes(out);
  svfResetAddress(out);
  out.Line(verify ? "!Verify FPGA Array" : "!Programming FPGA Array");
  const int rows = svfRowCount(store, out);
  const int tiles = svfTileCount(store);
  if (const gadroBitBuffer* block = svfDataBlock(svfFindParameter(store, "Data"), arrayData)) {
    int cursor = 0;
    for (int row = rows; row-- > 0;) {
      out.Put("!Load FPGA Array data : Row ");
      out.Dec(row);
      out.End();
      form.loadRow(out, block, cursor, tiles);
      if (verify) {
        svfVerifyRowSteps(out, programFile);
      } else {
        svfProgramRowSteps(out);
      }
    }
  }
  out.CloseSection();
}

void svfRlockSection(svfTextOut& out, const svfArrayForm& form, const ParameterMap* store,
                     const gadroBitBuffer& rlockPattern) {
  out.OpenSection("! ZLV_TE_TAG Program Rlock");
  const int tiles = svfTileCount(store);
  if (const gadroBitBuffer* block = svfDataBlock(svfFindParameter(store, "rlockPattern"), rlockPattern)) {
    out.Line("!Load RLock data.");
    int cursor = 0;
    form.loadRow(out, block, cursor, tiles);
    for (const char* line : form.rlockProgram) out.Line(line);
    svfWaitNoop(out, "4E-3");
  }
  out.CloseSection();
}
}  // namespace

void GadroGenerator::svf_loadPlainArrayRawData(const gadroBitBuffer* block, int& cursor, int tiles) {
  svfTextOut out(m_svfText, m_progFile);
  svfLoadPlainRow(out, block, cursor, tiles);
}

void GadroGenerator::svf_loadEncArrayRawData(const gadroBitBuffer* block, int& cursor, int tiles) {
  svfTextOut out(m_svfText, m_progFile);
  svfLoadEncRow(out, block, cursor, tiles);
}

void GadroGenerator::svf_PlainProgramArray() {
  svfTextOut out(m_svfText, m_progFile);
  svfArraySection(out, kPlainArray, false, false, m_parameters, m_arrayData);
}

void GadroGenerator::svf_EncProgramArray() {
  svfTextOut out(m_svfText, m_progFile);
  svfArraySection(out, kEncArray, false, false, m_parameters, m_arrayData);
}

void GadroGenerator::svf_PlainVerifyArray(bool programFile) {
  svfTextOut out(m_svfText, m_progFile);
  svfArraySection(out, kPlainArray, true, programFile, m_parameters, m_arrayData);
}

void GadroGenerator::svf_EncVerifyArray(bool programFile) {
  svfTextOut out(m_svfText, m_progFile);
  svfArraySection(out, kEncArray, true, programFile, m_parameters, m_arrayData);
}

void GadroGenerator::svf_PlainProgramRlock() {
  svfTextOut out(m_svfText, m_progFile);
  svfRlockSection(out, kPlainArray, m_parameters, m_rlockPattern);
}

void GadroGenerator::svf_EncProgramRlock() {
  svfTextOut out(m_svfText, m_progFile);
  svfRlockSection(out, kEncArray, m_parameters, m_rlockPattern);
}

void GadroGenerator::svf_programArray() {
  if (m_encryptCore) {
    svf_EncProgramArray();
  } else {
    svf_PlainProgramArray();
  }
}

void GadroGenerator::svf_verifyArray(bool programFile) {
  if (m_encryptCore) {
    svf_EncVerifyArray(programFile);
  } else {
    svf_PlainVerifyArray(programFile);
  }
}

void GadroGenerator::svf_programRlock() {
  if (m_encryptCore) {
    svf_EncProgramRlock();
  } else {
    svf_PlainProgramRlock();
  }
}
