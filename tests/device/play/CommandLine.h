// The command line of gadro_staplplay: the program, the action and its procedure choices, and the
// device it drives (in process, or a remote_bitbang peer).
#pragma once

#include "Options.h"
#include "StaplPlayer.h"

#include <string>
#include <vector>

namespace staplplay {

struct CommandLine {
    std::string staplFile;
    stapl::PlayOptions play;
    // In process: the simulated device's own options (device data, family, key files)...
    simdevice::Options device;
    std::string stateFile;  // where the in-process device's state is written; empty: nowhere
    // ...or a device listening on this port of 127.0.0.1 (0: none).
    int remotePort = 0;
};

extern const char* const kUsage;

// False with a message naming the option at fault.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

}  // namespace staplplay
