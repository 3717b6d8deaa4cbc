#pragma once
// The template's own parameters into the store.
#include "gadro/GadroParameterMap.h"

class gadroDOMDoc;

// The parName/parValue pairs, by position; false when the lists differ in length, or a value is
// refused.
bool gadroGetParameterFromTemplate(gadroDOMDoc& document, ParameterMap* store);
