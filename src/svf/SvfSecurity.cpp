// Pass key (UKEY), design key (DMK), user lock (ULOCK) and user row (UROW).
#include "data/KeyBlock.h"
#include "frame/gadroHexDigit.h"
#include "svf/SvfInputs.h"

namespace {
// The 128-bit statement of the pass key, byte 0 leftmost.
void svfPassKeyStatement(svfTextOut& out, const unsigned char* passKey) {
  out.Put("SDR 128 TDI (");
  for (std::size_t i = 0; i < kGadroKeyBytes; ++i) out.Hex(passKey[i], 2);
  out.Line(");");
}
}  // namespace

void svfWriteUkey(svfTextOut& out, const svfInputs& in) {
  if (in.passKey == nullptr) return;
  out.Line("SIR 8 TDI (8B);");
  svfPassKeyStatement(out, in.passKey);
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "4E-3");
}

void svfMatchUkey(svfTextOut& out, const svfInputs& in) {
  if (in.passKey == nullptr) return;
  out.Line("!UKEY Match");
  out.Line("SIR 8 TDI (92);");
  svfPassKeyStatement(out, in.passKey);
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  if (!in.earlySiliconDie) {
    out.Line("SDR 128 TDI (00000000000000000000000000000000)");
    out.Line("        TDO (00000000000000000000000000000001)");
    out.Line("        MASK (00000000000000000000000000000003);");
  }
}

void svfWriteDmk(svfTextOut& out, const svfInputs& in) {
  if (in.designKey == nullptr) return;
  const gadroBitBuffer& key = *in.designKey;
  out.Line("SIR 8 TDI (91);");
  out.Put("SDR 128 TDI (");
  // Byte 15 first; a key buffer shorter than 16 bytes reads 0 for the bytes it lacks.
  for (std::size_t i = kGadroKeyBytes; i-- > 0;) out.Hex(i < key.size() ? key[i] : 0u, 2);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "4E-3");
}

void svfMatchDmk(svfTextOut& out, const svfInputs& in) {
  if (!in.kdata) return;
  svfInitAes(out);
  out.Line("!Verify DMK");
  out.Line("SIR 8 TDI (0A);");
  out.Put("SDR 128 TDI (");
  out.Put(*in.kdata);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Line("         TDO (80000000000000000000000000000000)");
  out.Line("         MASK (80000000000000000000000000000000);");
}

void svfWriteUlock(svfTextOut& out, const svfInputs& in) {
  uint64_t value = 0;
  for (char c : in.usercode) value = value * 16 + gadroHexDigitValue(c);
  for (std::size_t i = 1; i < in.ulock.size(); ++i) value = value * 2 + (in.ulock[i] == '1' ? 1 : 0);

  out.Line("!Program ULOCK");
  out.Line("SIR 8 TDI (A3);");
  out.Put(in.korvas ? "SDR 56 TDI (" : "SDR 44 TDI (");
  out.Hex(value, in.korvas ? 14 : 11);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "4E-3");
}

void svfProgramURow(svfTextOut& out, const svfInputs& in) {
  out.OpenSection("! ZLV_TE_TAG program_urow");
  out.Line("!FROM Disturb");
  for (int page = 0; page < 8; ++page) {
    svfFromPageAddress(out, page);
    out.Line("SIR 8 TDI (9B);");
    out.Line("SDR 128 TDI (FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);");
    out.Line("RUNTEST IDLE 3 TCK;");
    svfWaitNoop(out, "4E-3");
  }
  out.Line("!Program UROW");
  out.Line("SIR 8 TDI (A7);");
  out.Put("SDR 128 TDI (");
  out.Put(in.hexChecksum);
  out.Put("FF");
  out.Put(in.ch7DesignName);
  out.Line("FFFFFFF3);");
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, "4E-3");
  out.Line("!Verify UROW");
  out.Line("SIR 8 TDI (A8);");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Put("        TDO (");
  out.Put(in.hexChecksum);
  out.Put("FF");
  out.Put(in.ch7DesignName);
  out.Line("FFFFFFF3)");
  out.Line("        MASK (FFFFFFFFFFFFFFFFFFFFFFFFFE01FFC0);");
  out.End();
  out.CloseSection();
}
