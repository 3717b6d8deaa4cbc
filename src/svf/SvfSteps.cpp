#include "svf/SvfSteps.h"

void svfInstruction(svfTextOut& out, svfOpcode op, std::string_view check) {
  out.Put("SIR 8 TDI (");
  out.Hex(op, 2);
  out.Put(")");
  out.Put(check);
  out.Line(";");
}

void svfIdleTck(svfTextOut& out) { out.Line("RUNTEST IDLE 3 TCK;"); }

void svfRunWait(svfTextOut& out, std::string_view seconds) {
  svfIdleTck(out);
  out.Put("RUNTEST IDLE ");
  out.Put(seconds);
  out.Line(" SEC;");
}

void svfWaitNoop(svfTextOut& out, std::string_view seconds) {
  svfInstruction(out, kSvfNoop);
  out.Line("!ZELVO : Poll until this SDR passes");
  out.Put("RUNTEST IDLE ");
  out.Put(seconds);
  out.Line(" SEC;");
  out.Line("SDR 5 TDI (00) TDO (00) MASK (0B);");
}

void svfRunPoll(svfTextOut& out, std::string_view seconds) {
  svfIdleTck(out);
  svfWaitNoop(out, seconds);
}

void svfZeroBlock(svfTextOut& out) { out.Line("SDR 128 TDI (00000000000000000000000000000000);"); }

void svfResetAddress(svfTextOut& out) {
  out.Line("!Reset Address");
  svfInstruction(out, kSvfAddress);
  out.Line("SDR 2 TDI (2);");
  svfIdleTck(out);
}

void svfInitAes(svfTextOut& out) {
  out.Line("! init AES");
  svfInstruction(out, kSvfInitAes);
  svfZeroBlock(out);
  svfRunWait(out, "1E-3");
}

void svfFromPageAddress(svfTextOut& out, int page) {
  out.Put("! Shift FROM Address. Page ");
  out.Dec(page);
  out.End();
  svfInstruction(out, kSvfFromAddress);
  out.Put("SDR 3 TDI (");
  out.Dec(page);
  out.Line(");");
}
