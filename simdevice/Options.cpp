/*
 * Turns a command line into Options and then, in a separate step, into the DeviceConfig a
 * simulated device starts from. ParseOptions sorts names and values and opens no file;
 * LoadDeviceConfig reads the files that one Options object names and does not look at its
 * moreDevices. Device data and key files both go through ForEachLine, which passes lines to a
 * lambda that checks and stores them. When parsing or loading returns false, error holds the
 * message and the output may be partly filled, so it must not be used.
 */
#include "Options.h"

#include "StateJson.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace simdevice {

namespace {

// Finds the first and the last character that is not a blank: "  ab\r" gives 2 and 3, so substr(2,
// 2) returns "ab". The carriage return is in the set so that files with CRLF line ends read like
// any others.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of nothing but blanks must leave here, as substr throws when its start is npos.
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// True only when strtoul gets to the end of the text, so "12x" is refused at the x. value is
// written even when the result is false; callers use it only after true.
bool ParseUnsigned(const std::string& text, int base, unsigned long& value)
{
    // strtoul takes nothing from an empty text and leaves end on the terminating zero, which the
    // last check would accept as the number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, base);
    return end != nullptr && *end == '\0';
}

// Hands take(line, lineNumber) each line that is neither blank nor a '#' comment, trimmed, until
// take returns false. False also when the file cannot be read; what names the kind of file.
template <typename Take>
bool ForEachLine(const std::string& path, const char* what, std::string& error, Take take)
{
    // A FIFO would be waited on and a device read without end.
    struct stat info;
    // A path that stat cannot reach goes on to the open below, which reports it.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + ": the " + what + " is not a regular file";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot read the " + what;
        return false;
    }
    std::string line;
    unsigned lineNumber = 0;
    while (std::getline(file, line)) {
        // Counted before blank and comment lines are skipped, so that a message gives the line's
        // true place in the file.
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // take has put its own message in error by now, so nothing is added here.
        if (!take(line, lineNumber))
            return false;
    }
    return true;
}

}  // namespace

// The pointer leads into options itself and holds only while that object stays where it is.
// --state is not among these names, so ParseOptions handles it on its own.
std::string* DeviceOptionField(const std::string& name, Options& options)
{
    return name == "--device-data" ? &options.deviceData
           : name == "--family"    ? &options.family
           : name == "--dmk-file"  ? &options.dmkFile
           : name == "--ukey-file" ? &options.ukeyFile
           : name == "--state-in"  ? &options.stateInFile
                                   : nullptr;
}

bool TakeDeviceOption(const std::string& name, const std::string& value, Options& options)
{
    std::string* field = DeviceOptionField(name, options);
    if (field == nullptr)
        return false;
    *field = value;
    return true;
}

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    // A pass of its own over names and values alike: even in "--state -h" the second word asks for
    // help. The other fields of options are left as they were.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return true;
        }
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Every option takes exactly one value, so a name in last place is an error whether it is
        // known or not.
        if (i + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        // Steps i past the value, so that names are read at 0, 2, 4 and so on, and a value that
        // looks like an option is still taken as a value.
        const std::string& value = arguments[++i];
        // A new chain entry starts when the device being described already has its data. In
        // "--device-data a --state s --device-data b --state t" the first pair of options fills
        // options itself, b adds moreDevices[0], and t goes to that entry.
        if (name == "--device-data" && !options.deviceData.empty() &&
            (options.moreDevices.empty() || !options.moreDevices.back().deviceData.empty()))
            options.moreDevices.emplace_back();
        // Bound anew for each option and after emplace_back, which may move the entries and would
        // leave an older reference dangling.
        Options& device = options.moreDevices.empty() ? options : options.moreDevices.back();
        if (TakeDeviceOption(name, value, device))
            continue;
        // The port file, processor time file, protocol and timeout belong to the whole session and
        // go to options wherever they stand on the line; --state goes to the device being
        // described.
        if (name == "--port-file")
            options.portFile = value;
        else if (name == "--session-cpu")
            options.sessionCpuFile = value;
        else if (name == "--state")
            device.stateFile = value;
        else if (name == "--protocol") {
            if (value != "remote_bitbang" && value != "xvc") {
                error = "--protocol: " + value + " is neither remote_bitbang nor xvc";
                return false;
            }
            options.protocol = value;
        } else if (name == "--timeout") {
            char* end = nullptr;
            options.timeoutSeconds = std::strtod(value.c_str(), &end);
            // Refuses a value without a number, where end has not moved, and one with text after
            // it, such as "5s". The form !(x > 0) also refuses NaN, which x <= 0 would let
            // through.
            if (end == value.c_str() || *end != '\0' || !(options.timeoutSeconds > 0)) {
                error = "--timeout: not a positive number of seconds: " + value;
                return false;
            }
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Required options can only be checked after the whole line is read, as they may come in any
    // order.
    if (options.deviceData.empty()) {
        error = "missing option --device-data";
        return false;
    }
    if (options.portFile.empty()) {
        error = "missing option --port-file";
        return false;
    }
    if (options.stateFile.empty()) {
        error = "missing option --state";
        return false;
    }
    // Devices sharing a state file would overwrite each other's state, so each entry's path is
    // compared, as text, with that of the first device and of the entries before it.
    for (std::size_t i = 0; i < options.moreDevices.size(); ++i) {
        const Options& device = options.moreDevices[i];
        // options itself is device 1, so moreDevices[0] is device 2 in messages: hence i + 2 here
        // and k + 2 below.
        const std::string label = "device " + std::to_string(i + 2) + " of the chain: ";
        if (device.stateFile.empty()) {
            error = label + "missing option --state (each device writes its own state file)";
            return false;
        }
        if (device.stateFile == options.stateFile) {
            error = label + "--state " + device.stateFile + " is the state file of device 1";
            return false;
        }
        for (std::size_t k = 0; k < i; ++k) {
            if (device.stateFile == options.moreDevices[k].stateFile) {
                error = label + "--state " + device.stateFile + " is the state file of device " + std::to_string(k + 2);
                return false;
            }
        }
    }
    return true;
}

bool ReadDeviceData(const std::string& path, DeviceConfig& config, std::string& error)
{
    // Kept from line to line by the lambda. It is empty until the first header, so records before
    // any section are skipped.
    std::string section;
    bool haveIdcode = false;
    const bool read = ForEachLine(path, "device data file", error, [&](const std::string& line, unsigned lineNumber) {
        // ForEachLine passes no empty line, so front and back exist. The two brackets differ, so
        // the line has at least two characters and size() - 2 cannot wrap.
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            return true;
        }
        if (section != "DEVICE_PROG_INFO")
            return true;
        std::istringstream fields(line);
        std::string name;
        std::string value;
        // Takes the first two words and ignores the rest of the line. A record without a value
        // leaves value empty, which ParseUnsigned refuses.
        fields >> name >> value;
        unsigned long number = 0;
        if (name == "IDCODE") {
            if (haveIdcode) {
                error = path + ":" + std::to_string(lineNumber) + ": a second IDCODE record";
                return false;
            }
            // Where unsigned long has 64 bits, a longer number would fit and lose its upper digits
            // in the cast below; the limit refuses it instead.
            if (!ParseUnsigned(value, 16, number) || number > 0xFFFFFFFFUL) {
                error = path + ":" + std::to_string(lineNumber) + ": IDCODE is not a 32-bit hexadecimal number";
                return false;
            }
            config.idcode = static_cast<std::uint32_t>(number);
            haveIdcode = true;
        } else if (name == "NumberOfMapRows" && ParseUnsigned(value, 10, number)) {
            // The geometry records are optional, unlike IDCODE: one whose value is not decimal
            // leaves the field as config had it, and of several the last one counts.
            config.mapRows = static_cast<unsigned>(number);
        } else if (name == "RowBits" && ParseUnsigned(value, 10, number)) {
            config.rowBits = static_cast<unsigned>(number);
        } else if (name == "EncRowBits" && ParseUnsigned(value, 10, number)) {
            config.encRowBits = static_cast<unsigned>(number);
        }
        return true;
    });
    if (!read)
        return false;
    if (!haveIdcode) {
        error = path + ": no IDCODE record in section [DEVICE_PROG_INFO]";
        return false;
    }
    return true;
}

bool ReadKeyFile(const std::string& path, Block& key, std::string& error)
{
    bool found = false;
    const bool read = ForEachLine(path, "key file", error, [&](const std::string& line, unsigned lineNumber) {
        // Reading goes on after the key so that a second line is refused and not passed over. key
        // is already written at that point, so a caller should read into a temporary.
        if (found) {
            error = path + ":" + std::to_string(lineNumber) + ": a key file holds one key line";
            return false;
        }
        if (!ParseBlockHex(line, key)) {
            error = path + ":" + std::to_string(lineNumber) + ": a key is 32 hexadecimal digits";
            return false;
        }
        found = true;
        return true;
    });
    if (!read)
        return false;
    // Reached by an empty file or one with only comments and blank lines.
    if (!found) {
        error = path + ": no key line";
        return false;
    }
    return true;
}

namespace {

// Compares the state with what config already holds, so idcode and ulockLockBits must be set
// before the call.
bool LoadStartState(const Options& options, DeviceConfig& config, std::string& error)
{
    DeviceState state;
    if (!ReadStateFile(options.stateInFile, state, error))
        return false;
    const std::string& file = options.stateInFile;
    if (state.idcode != config.idcode) {
        error = file + ": the state is of a device with IDCODE " + HexDigits(state.idcode, 8) + ", the device data " +
                options.deviceData + " give IDCODE " + HexDigits(config.idcode, 8);
        return false;
    }
    // A state without a user lock has no width to compare and is accepted for any family.
    if (state.ulock && state.ulockLockBits != config.ulockLockBits) {
        error = file + ": the state's user lock has " + std::to_string(state.ulockLockBits) + " lock bits, a device of " +
                (options.family.empty() ? std::string("this family") : "the family " + options.family) + " has " +
                std::to_string(config.ulockLockBits);
        return false;
    }
    // Only a key from both sources is a conflict; when the state holds none, the key file may
    // supply it.
    if (state.dmk && !options.dmkFile.empty()) {
        error = "--dmk-file " + options.dmkFile + ": the state " + file + " holds an AES key (DMK) already";
        return false;
    }
    if (state.ukey && !options.ukeyFile.empty()) {
        error = "--ukey-file " + options.ukeyFile + ": the state " + file + " holds a pass key (UKEY) already";
        return false;
    }
    // Assigned after all checks, so config never receives a state that was refused.
    config.startState = state;
    return true;
}

}  // namespace

// The order matters: the device data give the IDCODE and the family gives the lock width, and
// LoadStartState checks the state against both.
bool LoadDeviceConfig(const Options& options, DeviceConfig& config, std::string& error)
{
    if (!ReadDeviceData(options.deviceData, config, error))
        return false;
    // Any other family name, and none at all, gives 12 bits.
    config.ulockLockBits = options.family == "KORVAS" ? 24 : 12;
    if (!options.stateInFile.empty() && !LoadStartState(options, config, error))
        return false;
    if (!options.dmkFile.empty()) {
        // Read into a local first, so that config.dmk stays untouched when the key file is
        // refused.
        Block key{};
        if (!ReadKeyFile(options.dmkFile, key, error))
            return false;
        config.dmk = key;
    }
    if (!options.ukeyFile.empty()) {
        Block key{};
        if (!ReadKeyFile(options.ukeyFile, key, error))
            return false;
        config.ukey = key;
    }
    return true;
}

}  // namespace simdevice
