#pragma once
// The one output path of the STAPL text: every character written goes through here and feeds the
// running CRC. Once another file of the run has failed, the stream is failed instead.
#include <string>

#include "output/OutputState.h"

// Closes the file being written, then opens fileName for the next (replacing it) with a fresh CRC.
// A file that cannot be created, or no name, leaves the stream failed (its state tells).
void gadroOpenProgFile(gadroOutputState& out, const char* fileName);
void gadroCloseProgFile(gadroOutputState& out);
// True once another file of the run has failed; the stream is failed then.
bool gadroOutputStopped(gadroOutputState& out);
void gadroWriteFileWithCRC(gadroOutputState& out, const std::string& text);
// count spaces.
void gadroWriteSpaceWithCRC(gadroOutputState& out, int count);
// A line end (one line feed).
void gadroEndLineWithCRC(gadroOutputState& out);
