/*
 * Fills a CommandLine from the program's arguments, or returns false with a message in error.
 * Options are read from left to right, and DeviceField decides which device of the chain each
 * device option belongs to, so their order matters. What must be present or must not be combined
 * is checked only after the last argument, ending with CheckDevices. The line passed in should be
 * fresh, because devices and procedure names are added to what it holds.
 */
#include "CommandLine.h"

#include <cstdint>
#include <cstdlib>

namespace staplplay {

const char* const kUsage =
    "usage: gadro_staplplay --stapl FILE --action NAME [--skip-waits] [--skip-recommended PROC]...\n"
    "                       [--optional PROC]...\n"
    "                       (DEVICE [DEVICE]... | --remote-bitbang PORT)\n"
    "       DEVICE: --device-data DDF [--family NAME] [--dmk-file F] [--ukey-file F] [--state-in FILE]\n"
    "               [--state FILE]\n"
    "       Several devices play in series, in chain order (the first one's TDI is the chain's TDI);\n"
    "       each --device-data after the first starts the next device. --state-in starts the device\n"
    "       from the state file of an earlier play; --state writes its state when the action ends.\n"
    "       Bounds of the play: [--max-clocks N] [--max-steps N] [--max-seconds N] [--max-output BYTES]\n"
    "       -h, --help: show this text.\n"
    "Exit status: the program's EXIT code; 120 the file is refused, 121 a runtime fault,\n"
    "122 a usage error.\n";

namespace {

// A positive count of the play's bounds.
bool ParseLimit(const std::string& text, std::uint64_t& limit)
{
    // Digits only, as stoull by itself would take signs and leading blanks. Any number of 19
    // digits is below 2 to the power of 64, so stoull cannot throw for overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19)
        return false;
    limit = std::stoull(text);
    return limit > 0;
}

bool ParsePort(const std::string& text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Testing *end refuses text after the number. The port is left unchanged on failure, and 0 is
    // never accepted, so 0 can stand for no port given.
    if (text.empty() || *end != '\0' || value < 1 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

// "device N: " in a chain of several devices, nothing for a single one.
std::string Label(const CommandLine& line, std::size_t index)
{
    // Numbered from 1, as a user counts the devices.
    return line.devices.size() > 1 ? "device " + std::to_string(index + 1) + ": " : "";
}

// The field of the device being described that a device option (or --state) sets, or null for any
// other option. A --device-data for a device that has one already starts the next device.
std::string* DeviceField(const std::string& name, CommandLine& line)
{
    // A throwaway target for looking the name up. Without it, an option such as --stapl would add
    // an empty device to the line before it turned out not to be a device option.
    simdevice::Options probe;
    if (name != "--state" && simdevice::DeviceOptionField(name, probe) == nullptr)
        return nullptr;
    // In "--device-data a --state s --device-data b", the state file goes to device 1 and b starts
    // device 2. In "--family f --device-data a", the family starts the device and a joins it,
    // since its device data is still empty.
    if (line.devices.empty() || (name == "--device-data" && !line.devices.back().device.deviceData.empty()))
        line.devices.emplace_back();
    ChainDevice& device = line.devices.back();
    // The result points into line.devices, so it must be used before another device is added,
    // which may move the elements.
    return name == "--state" ? &device.stateFile : simdevice::DeviceOptionField(name, device.device);
}

// The devices as a whole: each has its device data, and no two write the same state file.
bool CheckDevices(CommandLine& line, std::string& error)
{
    for (std::size_t i = 0; i < line.devices.size(); ++i) {
        const ChainDevice& device = line.devices[i];
        // Catches a device started by another option and never given its data, and one whose
        // --device-data was an empty string.
        if (device.device.deviceData.empty()) {
            error = Label(line, i) + "missing option --device-data";
            return false;
        }
        // Only earlier devices are compared, so each pair is looked at once: if 1 and 3 share a
        // file, the message is labelled device 3 and names device 1. Devices without --state are
        // skipped, as several may leave it out.
        for (std::size_t k = 0; k < i; ++k) {
            if (!device.stateFile.empty() && device.stateFile == line.devices[k].stateFile) {
                error = Label(line, i) + "--state " + device.stateFile + " is the state file of device " +
                        std::to_string(k + 1) + " too";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error)
{
    // Help is looked for before anything else, so it wins over any mistake in the other arguments.
    // It returns true with nothing else parsed or checked, so the caller must test line.help
    // first.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            return true;
        }
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // The one option here without a value; it has to be handled before the next argument is
        // taken as one.
        if (name == "--skip-waits") {
            line.play.skipWaits = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        // Taken as it stands, even if it begins with dashes, and the loop then goes on behind it.
        const std::string& value = arguments[++i];
        // Device options are tried first; a null result passes the name on to the options of the
        // whole play.
        if (std::string* field = DeviceField(name, line)) {
            // Given twice for one device, the second would silently replace the first.
            if (!field->empty()) {
                error = Label(line, line.devices.size() - 1) + "option " + name + " given twice for one device";
                return false;
            }
            *field = value;
        } else if (name == "--stapl") {
            line.staplFile = value;
        } else if (name == "--action") {
            line.play.action = value;
        } else if (name == "--skip-recommended") {
            // Inserted rather than assigned, so the option can be repeated to name several
            // procedures; the same holds for --optional.
            line.play.skipRecommended.insert(value);
        } else if (name == "--optional") {
            line.play.runOptional.insert(value);
        } else if (std::uint64_t* limit = name == "--max-clocks"    ? &line.limits.clocks
                                          : name == "--max-steps"   ? &line.limits.steps
                                          : name == "--max-seconds" ? &line.limits.seconds
                                          : name == "--max-output"  ? &line.limits.outputBytes
                                                                    : nullptr) {
            // All four bounds share this check; the pointer chosen above says which one is set,
            // and a null pointer passes the name on to the branches below.
            if (!ParseLimit(value, *limit)) {
                error = name + ": not a positive count: " + value;
                return false;
            }
        } else if (name == "--remote-bitbang") {
            if (!ParsePort(value, line.remotePort)) {
                error = "--remote-bitbang: not a port number: " + value;
                return false;
            }
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Tested by emptiness, so an option given with an empty value counts as missing.
    if (line.staplFile.empty()) {
        error = "missing option --stapl";
        return false;
    }
    if (line.play.action.empty()) {
        error = "missing option --action";
        return false;
    }
    // The play needs exactly one target: either a remote port or at least one in-process device.
    // Both together are refused here, neither of them just below.
    if (line.remotePort != 0 && !line.devices.empty()) {
        error = "--remote-bitbang drives a device of its own: the in-process device options do not apply";
        return false;
    }
    if (line.remotePort == 0 && line.devices.empty()) {
        error = "missing option --device-data or --remote-bitbang";
        return false;
    }
    // With a remote port the list of devices is empty, and the check passes without looking at
    // anything.
    return CheckDevices(line, error);
}

}  // namespace staplplay
