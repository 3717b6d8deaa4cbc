// The device state as the JSON document the simulated-device tests (tests/simdevice) read.
#pragma once

#include "FlashDevice.h"

#include <string>

namespace simdevice {

std::string StateToJson(const DeviceState& state);
// Writes through a temporary file in the same folder and a rename, so a reader never sees half.
// The file is readable and writable by its owner only (mode 0600): a state file holds keys.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace simdevice
