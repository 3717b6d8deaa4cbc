#pragma once
// Parameter values on their way to the STAPL text.
#include "gadro/GadroParameterMap.h"

class gadroBufferTexts;
class rpParameter;
struct gadroOutputState;

// Starts the texts of the store's compressed bit values that have none yet.
void gadroStartBufferTexts(gadroBufferTexts& texts, const ParameterMap& store);
// Writes a parameter value through the output path. A bit value is given its text on its first
// write (a text started beside the assembly when there is one), kept beside its bits.
void gadroWriteFileWithCRC(gadroOutputState& out, rpParameter& parameter);
