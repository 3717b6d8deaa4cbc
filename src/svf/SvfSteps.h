#pragma once
// Steps that several SVF sections share, and the statements they are made of.
#include <string_view>

#include "svf/SvfOpcodes.h"
#include "svf/SvfText.h"

// "SIR 8 TDI (op);", with check (" TDO (..) MASK (..)") before the ";" when the captured status is checked.
void svfInstruction(svfTextOut& out, svfOpcode op, std::string_view check = {});
// "RUNTEST IDLE 3 TCK;": the clocks that start what the instruction and its data asked for.
void svfIdleTck(svfTextOut& out);
// The idle clocks and a wait of seconds (SVF number text).
void svfRunWait(svfTextOut& out, std::string_view seconds);
// The status poll after a wait of seconds: the no-op instruction, the wait, the checked status.
void svfWaitNoop(svfTextOut& out, std::string_view seconds);
// The idle clocks and the status poll after a wait of seconds: the end of every program step.
void svfRunPoll(svfTextOut& out, std::string_view seconds);
// A 128-bit register shifted with zeros.
void svfZeroBlock(svfTextOut& out);
void svfResetAddress(svfTextOut& out);
void svfInitAes(svfTextOut& out);
// The comment naming FROM page page and the statements that select it.
void svfFromPageAddress(svfTextOut& out, int page);
