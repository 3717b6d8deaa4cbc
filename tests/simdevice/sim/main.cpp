// gadro_simdevice: a simulated flash FPGA that OpenOCD programs over remote_bitbang, or any
// programmer with a Xilinx Virtual Cable over XVC.
#include "BitbangServer.h"
#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "TapController.h"
#include "XvcDecoder.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace simdevice;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Options options;
    DeviceConfig config;
    std::string error;
    if (!ParseOptions(arguments, options, error) || !LoadDeviceConfig(options, config, error)) {
        std::fprintf(stderr, "gadro_simdevice: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: gadro_simdevice --device-data DDF --port-file FILE --state FILE [--family NAME]\n"
                     "                       [--dmk-file KEYFILE] [--ukey-file KEYFILE] [--timeout SECONDS]\n"
                     "                       [--protocol remote_bitbang|xvc]\n");
        return 2;
    }
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));

    FlashDevice device(config);
    TapController tap(device);
    BitbangServer server;
    if (!server.Listen(error) || !WriteFileAtomically(options.portFile, std::to_string(server.Port()), error)) {
        std::fprintf(stderr, "gadro_simdevice: %s\n", error.c_str());
        return 1;
    }
    SimJtagPort port(tap);
    XvcDecoder xvc(port);
    const BitbangServer::Outcome outcome =
        options.protocol == "xvc" ? server.Serve(xvc, deadline, error) : server.Serve(tap, deadline, error);
    int status = 0;
    if (outcome == BitbangServer::Outcome::Timeout) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "no complete session within %g s", options.timeoutSeconds);
        device.RecordFailure("timeout", tap.Instruction(), detail);
        status = 1;
    } else if (outcome == BitbangServer::Outcome::Error) {
        device.RecordFailure("connection", tap.Instruction(), error);
        status = 1;
    }
    if (!WriteFileAtomically(options.stateFile, StateToJson(device.State()), error)) {
        std::fprintf(stderr, "gadro_simdevice: %s\n", error.c_str());
        return 1;
    }
    return status;
}
