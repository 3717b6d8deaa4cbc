// The command line of gadro_staplplay: the program, the action and its procedure choices, and the
// devices it drives (in process, one or several in series, or a remote_bitbang peer).
#pragma once

#include "Options.h"
#include "StaplPlayer.h"

#include <string>
#include <vector>

namespace staplplay {

// One simulated device in this process.
struct ChainDevice {
    simdevice::Options device;  // the simulated device's own options (device data, family, key files)
    std::string stateFile;      // where its state is written when the action ends; empty: nowhere
};

struct CommandLine {
    std::string staplFile;
    stapl::PlayOptions play;
    stapl::PlayLimits limits;
    // In process: the devices in chain order, the first one's TDI the chain's TDI...
    std::vector<ChainDevice> devices;
    // ...or a device listening on this port of 127.0.0.1 (0: none).
    int remotePort = 0;
    bool help = false;  // --help or -h: show the usage, nothing else
};

extern const char* const kUsage;

// False with a message naming the option (and, in a chain, the device) at fault. --help (or -h)
// anywhere sets help and skips every other check.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

}  // namespace staplplay
