#include "device/EarlySilicon.h"

#include "config/gadroConfig.h"

bool gadroIsEarlySiliconDie() { return gadroDefEquals("DIE", "KQ3T3F8"); }

bool gadroIsEarlySiliconFlow() { return DefIsOptSupported("VERIFICATION") == 0 && gadroIsEarlySiliconDie(); }

const char* gadroTemplateStandard() { return gadroIsEarlySiliconFlow() ? "JESD71_ES" : "JESD71"; }
