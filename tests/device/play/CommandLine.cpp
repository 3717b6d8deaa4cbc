#include "CommandLine.h"

#include <cstdlib>

namespace staplplay {

const char* const kUsage =
    "usage: gadro_staplplay --stapl FILE --action NAME [--skip-waits] [--skip-recommended PROC]...\n"
    "                       [--optional PROC]...\n"
    "                       (--device-data DDF [--family NAME] [--dmk-file F] [--ukey-file F] [--state FILE]\n"
    "                        | --remote-bitbang PORT)\n";

namespace {

bool ParsePort(const std::string& text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--skip-waits") {
            line.play.skipWaits = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (simdevice::TakeDeviceOption(name, value, line.device))
            continue;
        if (name == "--stapl")
            line.staplFile = value;
        else if (name == "--action")
            line.play.action = value;
        else if (name == "--skip-recommended")
            line.play.skipRecommended.insert(value);
        else if (name == "--optional")
            line.play.runOptional.insert(value);
        else if (name == "--state")
            line.stateFile = value;
        else if (name == "--remote-bitbang") {
            if (!ParsePort(value, line.remotePort)) {
                error = "--remote-bitbang: not a port number: " + value;
                return false;
            }
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    if (line.staplFile.empty()) {
        error = "missing option --stapl";
        return false;
    }
    if (line.play.action.empty()) {
        error = "missing option --action";
        return false;
    }
    const bool inProcess = !line.device.deviceData.empty();
    const bool deviceOptions = inProcess || !line.device.family.empty() || !line.device.dmkFile.empty() ||
                               !line.device.ukeyFile.empty() || !line.stateFile.empty();
    if (line.remotePort != 0 && deviceOptions) {
        error = "--remote-bitbang drives a device of its own: the in-process device options do not apply";
        return false;
    }
    if (line.remotePort == 0 && !inProcess) {
        error = "missing option --device-data or --remote-bitbang";
        return false;
    }
    return true;
}

}  // namespace staplplay
