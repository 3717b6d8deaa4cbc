// Pass key (UKEY), design key (DMK), user lock (ULOCK) and user row (UROW).
#include "data/KeyBlock.h"
#include "frame/gadroHexDigit.h"
#include "svf/SvfInputs.h"
#include "svf/SvfSteps.h"

namespace {
// The 128-bit statement of the pass key, byte 0 leftmost.
void svfPassKeyStatement(svfTextOut& out, const unsigned char* passKey) {
  out.Put("SDR 128 TDI (");
  for (std::size_t i = 0; i < kGadroKeyBytes; ++i) out.Hex(passKey[i], 2);
  out.Line(");");
}

// The user row: the design checksum, "FF", the design name in 7-bit characters, and its end.
void svfUrowValue(svfTextOut& out, const svfInputs& in) {
  out.Put(in.hexChecksum);
  out.Put("FF");
  out.Put(in.ch7DesignName);
  out.Put("FFFFFFF3");
}
}  // namespace

void svfWriteUkey(svfTextOut& out, const svfInputs& in) {
  if (in.passKey == nullptr) return;
  svfInstruction(out, kSvfWriteUkey);
  svfPassKeyStatement(out, in.passKey);
  svfRunPoll(out, "4E-3");
}

void svfMatchUkey(svfTextOut& out, const svfInputs& in) {
  if (in.passKey == nullptr) return;
  out.Line("!UKEY Match");
  svfInstruction(out, kSvfMatchUkey);
  svfPassKeyStatement(out, in.passKey);
  svfRunWait(out, "1E-3");
  if (!in.earlySiliconDie) {
    out.Line("SDR 128 TDI (00000000000000000000000000000000)");
    out.Line("        TDO (00000000000000000000000000000001)");
    out.Line("        MASK (00000000000000000000000000000003);");
  }
}

void svfWriteDmk(svfTextOut& out, const svfInputs& in) {
  if (in.designKey == nullptr) return;
  const gadroBitBuffer& key = *in.designKey;
  svfInstruction(out, kSvfWriteDmk);
  out.Put("SDR 128 TDI (");
  // Byte 15 first; a key buffer shorter than 16 bytes reads 0 for the bytes it lacks.
  for (std::size_t i = kGadroKeyBytes; i-- > 0;) out.Hex(i < key.size() ? key[i] : 0u, 2);
  out.Line(");");
  svfRunPoll(out, "4E-3");
}

void svfMatchDmk(svfTextOut& out, const svfInputs& in) {
  if (!in.kdata) return;
  svfInitAes(out);
  out.Line("!Verify DMK");
  svfInstruction(out, kSvfMatchDmk);
  out.Put("SDR 128 TDI (");
  out.Put(*in.kdata);
  out.Line(");");
  svfRunWait(out, "1E-3");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Line("         TDO (80000000000000000000000000000000)");
  out.Line("         MASK (80000000000000000000000000000000);");
}

void svfWriteUlock(svfTextOut& out, const svfInputs& in) {
  uint64_t value = 0;
  for (char c : in.usercode) value = value * 16 + gadroHexDigitValue(c);
  for (std::size_t i = 1; i < in.ulock.size(); ++i) value = value * 2 + (in.ulock[i] == '1' ? 1 : 0);

  // The user code's 32 bits, then the lock bits.
  const int bits = 32 + in.ulockBits;
  out.Line("!Program ULOCK");
  svfInstruction(out, kSvfProgramUlock);
  out.Put("SDR ");
  out.Dec(bits);
  out.Put(" TDI (");
  out.Hex(value, (bits + 3) / 4);
  out.Line(");");
  svfRunPoll(out, "4E-3");
}

void svfProgramURow(svfTextOut& out, const svfInputs& in) {
  out.OpenSection("! ZLV_TE_TAG program_urow");
  out.Line("!FROM Disturb");
  for (int page = 0; page < 8; ++page) {
    svfFromPageAddress(out, page);
    svfInstruction(out, kSvfFromProgram);
    out.Line("SDR 128 TDI (FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);");
    svfRunPoll(out, "4E-3");
  }
  out.Line("!Program UROW");
  svfInstruction(out, kSvfProgramUrow);
  out.Put("SDR 128 TDI (");
  svfUrowValue(out, in);
  out.Line(");");
  svfRunPoll(out, "4E-3");
  out.Line("!Verify UROW");
  svfInstruction(out, kSvfVerifyUrow);
  svfRunWait(out, "1E-3");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Put("        TDO (");
  svfUrowValue(out, in);
  out.Line(")");
  out.Line("        MASK (FFFFFFFFFFFFFFFFFFFFFFFFFE01FFC0);");
  out.End();
  out.CloseSection();
}
