// gadro-simdevice: a simulated flash FPGA that OpenOCD programs over remote_bitbang, or any
// programmer with a Xilinx Virtual Cable over XVC.
#include "BitbangServer.h"
#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "TapController.h"
#include "XvcDecoder.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// Printed by two paths in main: to stderr after the message of a failed parse, and to stdout ahead
// of kHelp when help is asked for.
const char* const kUsage =
    "usage: gadro-simdevice --device-data DDF --port-file FILE --state FILE [--family NAME]\n"
    "                       [--dmk-file KEYFILE] [--ukey-file KEYFILE] [--state-in FILE]\n"
    "                       [--timeout SECONDS] [--protocol remote_bitbang|xvc]\n"
    "                       [--session-cpu FILE]\n"
    "                       [--device-data DDF --state FILE [--family NAME] [--dmk-file KEYFILE]\n"
    "                        [--ukey-file KEYFILE] [--state-in FILE]]...\n";

const char* const kHelp =
    "A simulated flash FPGA of the sample families on a JTAG port of 127.0.0.1, for OpenOCD\n"
    "(remote_bitbang) or any programmer with a Xilinx Virtual Cable (--protocol xvc).\n"
    "\n"
    "  --device-data DDF   the die's device data file: IDCODE, NumberOfMapRows, RowBits, EncRowBits\n"
    "  --port-file FILE    where the port the device listens on is written, in decimal\n"
    "  --state FILE        where the device's memories are written as JSON when the session ends\n"
    "  --family NAME       KORVAS: 24 user lock bits; any other family: 12\n"
    "  --dmk-file KEYFILE  a design key (DMK) the device holds from the start\n"
    "  --ukey-file KEYFILE a pass key (UKEY) the device holds from the start\n"
    "  --state-in FILE     a state file of an earlier session: the device starts with the memories,\n"
    "                      keys and failed checks it holds (it may be the --state file itself)\n"
    "  --timeout SECONDS   bound of the whole run (default 300): past it the device records a\n"
    "                      failed check \"timeout\", writes its state and exits 1\n"
    "  --protocol NAME     remote_bitbang (default) or xvc\n"
    "  --session-cpu FILE  where the processor time the session took is written, in seconds (until\n"
    "                      the player left; the state files are written after it)\n"
    "  -h, --help          show this text\n"
    "\n"
    "Each --device-data after the first adds a device to a JTAG chain, served over either protocol,\n"
    "in chain order (the first device's TDI is the chain's TDI, the last one's TDO the chain's TDO);\n"
    "the device options and --state after it describe that device, which writes its own state file.\n"
    "\n"
    "The device serves one session: it ends when the player sends Q (remote_bitbang) or closes\n"
    "the connection. The state file then holds the array rows, the lock row, the FROM and NVM\n"
    "pages, the user row and user lock, every failed check and the keys the device holds, in\n"
    "hexadecimal: treat it as key material. It is written readable by its owner only (mode\n"
    "0600). A key file holds one line of 32 hexadecimal digits and '#' comment lines; keys\n"
    "never travel on the command line.\n"
    "\n"
    "Exit status: 0 the session ended, 1 a timeout, a lost connection or an unwritable file,\n"
    "2 a usage error or an unreadable device data or key file.\n";

}  // namespace

// Runs one session from start to end: options, then a config per device, then a chain of
// FlashDevice and TapController pairs, then a server that feeds one decoder until the player
// leaves or the deadline passes. What follows the session runs for every outcome, so a timeout or
// lost connection still leaves state files behind. Index i means the same device in described,
// configs, devices, taps and chain, and all five must be filled in the same order.
int main(int argc, char** argv)
{
    using namespace simdevice;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseOptions(arguments, options, error)) {
        std::fprintf(stderr, "gadro-simdevice: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    // The first device is described by options itself and the others by moreDevices, so
    // described[1] is moreDevices' first entry. These are pointers into options, which must stay
    // unchanged until the state files are written.
    std::vector<const Options*> described{&options};
    for (const Options& device : options.moreDevices)
        described.push_back(&device);
    std::vector<DeviceConfig> configs(described.size());
    // All configs load before the server listens, so a bad one ends the run with 2 and no port
    // file written.
    for (std::size_t i = 0; i < described.size(); ++i) {
        if (!LoadDeviceConfig(*described[i], configs[i], error)) {
            std::fprintf(stderr, "gadro-simdevice: %s\n", error.c_str());
            return 2;
        }
    }

    // The time allowed starts here, after loading, and includes the wait for a player. The cast is
    // needed because a count of seconds in double does not convert to the clock's whole ticks by
    // itself.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));

    // A deque: the TAPs hold references to their devices.
    std::deque<FlashDevice> devices;
    // Also a deque, since chain keeps the address of each TAP while later ones are added. Declared
    // after devices, the TAPs are destroyed before the devices they refer to.
    std::deque<TapController> taps;
    std::vector<TapController*> chain;
    for (const DeviceConfig& each : configs) {
        devices.emplace_back(each);
        taps.emplace_back(devices.back());
        chain.push_back(&taps.back());
    }
    BitbangServer server;
    // The port file is written only once Listen has succeeded, so whoever finds it reads the
    // number of a port already open.
    if (!server.Listen(error) || !WriteFileAtomically(options.portFile, std::to_string(server.Port()), error)) {
        std::fprintf(stderr, "gadro-simdevice: %s\n", error.c_str());
        return 1;
    }
    SimJtagPort port(chain);
    XvcDecoder xvc(port);
    BitbangDecoder bitbang(chain);
    // Both decoders drive the same TAPs, but only the chosen one is fed. The cast gives the two
    // branches a common type, without which the conditional would not compile.
    StreamDecoder& decoder = options.protocol == "xvc" ? static_cast<StreamDecoder&>(xvc) : bitbang;
    const BitbangServer::Outcome outcome = server.Serve(decoder, deadline, error);
    // Measured before the state files are written: the time it took to serve the player.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process, loading included. Seconds and microseconds are
    // summed apart: 1.7 s user and 0.6 s system give 1 + 1300000 / 1e6 = 2.3.
    const double sessionCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    int status = 0;
    if (outcome == BitbangServer::Outcome::Timeout) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "no complete session within %g s", options.timeoutSeconds);
        // The whole chain shares the failure, but each device records it with the instruction its
        // own TAP held when the session stopped.
        for (std::size_t i = 0; i < devices.size(); ++i)
            devices[i].RecordFailure("timeout", taps[i].Instruction(), detail);
        status = 1;
    } else if (outcome == BitbangServer::Outcome::Error) {
        // The message goes into the devices' records here, before the file writes below reuse
        // error.
        for (std::size_t i = 0; i < devices.size(); ++i)
            devices[i].RecordFailure("connection", taps[i].Instruction(), error);
        status = 1;
    }
    char cpuText[32];
    std::snprintf(cpuText, sizeof cpuText, "%.6f\n", sessionCpu);
    // A failure here only sets the status, so the device states are still written.
    if (!options.sessionCpuFile.empty() && !WriteFileAtomically(options.sessionCpuFile, cpuText, error)) {
        std::fprintf(stderr, "gadro-simdevice: %s\n", error.c_str());
        status = 1;
    }
    // Stops at the first file that cannot be written: states of earlier devices are on disk by
    // then, those of later ones are not.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!WriteFileAtomically(described[i]->stateFile, StateToJson(devices[i].State()), error)) {
            std::fprintf(stderr, "gadro-simdevice: %s\n", error.c_str());
            return 1;
        }
    }
    return status;
}
