#pragma once
// The JSON reader of the simulated device, which reads its own state files back.
#include "../../simdevice/JsonReader.h"
