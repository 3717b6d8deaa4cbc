// The device state as the JSON document the simulated-device tests (tests/simdevice) read.
#pragma once

#include "FlashDevice.h"

#include <string>

namespace simdevice {

std::string StateToJson(const DeviceState& state);
// Reads a state file that StateToJson wrote back into a state, so that a device starts where an
// earlier session left it. Only a regular file is read (a FIFO or a device would be waited on).
// False with a message naming the file and the member at fault; a message never quotes a value
// of the file, which holds keys.
bool ReadStateFile(const std::string& path, DeviceState& state, std::string& error);
// Writes through a temporary file in the same folder and a rename, so a reader never sees half.
// The file is readable and writable by its owner only (mode 0600): a state file holds keys.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace simdevice
