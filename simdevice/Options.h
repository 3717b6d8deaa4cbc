// Command line of gadro_simdevice and the files it names (device data, key files).
#pragma once

#include "FlashDevice.h"

#include <string>
#include <vector>

namespace simdevice {

struct Options {
    std::string deviceData;
    std::string portFile;
    std::string stateFile;
    std::string family;
    std::string dmkFile;
    std::string ukeyFile;
    std::string stateInFile;  // a state file of an earlier session the device starts from
    double timeoutSeconds = 300;
    std::string protocol = "remote_bitbang";  // or "xvc", the Xilinx Virtual Cable
    // Where the processor time of the session (until the player left, before the state files are
    // written) is written, in seconds; empty: nowhere.
    std::string sessionCpuFile;
    bool help = false;                        // --help or -h: show the usage, nothing else
    // The devices after the first of a chain, in chain order (the first device's
    // TDI is the chain's TDI): each --device-data after the first starts one, and the device
    // options and --state after it describe it. Only their device options and stateFile are set.
    std::vector<Options> moreDevices;
};

// The field of options that name sets when it is one of the options that describe the device
// (--device-data, --family, --dmk-file, --ukey-file, --state-in); null for any other name.
std::string* DeviceOptionField(const std::string& name, Options& options);
// Takes name and value when name is one of the options that describe the device; false leaves
// options unchanged. Other programs that drive a simulated device accept the same options through it.
bool TakeDeviceOption(const std::string& name, const std::string& value, Options& options);
// False with a message naming the option or the file. --help (or -h) anywhere sets help and
// skips every other check, so that the usage shows whatever else the line holds.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);
// IDCODE and the array geometry from the [DEVICE_PROG_INFO] section of a device data file.
bool ReadDeviceData(const std::string& path, DeviceConfig& config, std::string& error);
// A key file: '#' comment lines and blank lines around one line of 32 hexadecimal digits.
// The message never quotes the file's text.
bool ReadKeyFile(const std::string& path, Block& key, std::string& error);
// Options, device data, keys and the state to start from together. The state must be of the die
// the device data describe (its IDCODE and, when it holds a user lock, its width); a key file
// cannot give a key that the state holds already.
bool LoadDeviceConfig(const Options& options, DeviceConfig& config, std::string& error);

}  // namespace simdevice
