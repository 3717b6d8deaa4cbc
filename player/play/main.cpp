// gadro_staplplay: plays one action of a STAPL program into simulated devices in this process (one,
// or several in series) or into one over remote_bitbang, prints the program's PRINT lines and exits
// with the program's exit code.
#include "Cable.h"
#include "CablePort.h"
#include "CommandLine.h"
#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "StaplPlayer.h"
#include "TapController.h"
#include "TextRules.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exit codes of the command itself, above every exit code a STAPL program uses.
constexpr int kRefused = 120;
constexpr int kRuntimeFault = 121;
constexpr int kUsageError = 122;

int Report(const stapl::PlayResult& result)
{
    // The lines and the fault come from the file: shown escaped, so that none can act on a terminal.
    for (const std::string& line : result.printed)
        std::printf("%s\n", gadrojob::EscapedText(line).c_str());
    std::fflush(stdout);
    if (result.faulted) {
        std::fprintf(stderr, "%s\n", gadrojob::EscapedText(result.fault.ToString()).c_str());
        return kRuntimeFault;
    }
    return result.exitCode;
}

// The devices in series, each with its own state, and each state file written when the action ends.
int PlayInProcess(const stapl::Program& program, const staplplay::CommandLine& line,
                  const std::vector<simdevice::DeviceConfig>& configs)
{
    std::vector<std::unique_ptr<simdevice::FlashDevice>> devices;
    std::vector<std::unique_ptr<simdevice::TapController>> taps;
    std::vector<simdevice::TapController*> chain;
    for (const simdevice::DeviceConfig& config : configs) {
        devices.push_back(std::make_unique<simdevice::FlashDevice>(config));
        taps.push_back(std::make_unique<simdevice::TapController>(*devices.back()));
        chain.push_back(taps.back().get());
    }
    simdevice::SimJtagPort port(chain);
    const int code = Report(stapl::Play(program, line.play, port, line.limits));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::string& stateFile = line.devices[i].stateFile;
        std::string error;
        if (!stateFile.empty() &&
            !simdevice::WriteFileAtomically(stateFile, simdevice::StateToJson(devices[i]->State()), error)) {
            std::fprintf(stderr, "gadro_staplplay: %s\n", error.c_str());
            return kRuntimeFault;
        }
    }
    return code;
}

// Bounds the connection and every wait for the device's answers.
constexpr std::chrono::seconds kCableTimeout{30};

// The cable ends the session (remote_bitbang's quit) when it closes.
int PlayRemote(const stapl::Program& program, const staplplay::CommandLine& line)
{
    std::unique_ptr<cable::Cable> cable;
    try {
        cable = cable::OpenCable("remote_bitbang:127.0.0.1:" + std::to_string(line.remotePort), kCableTimeout);
    } catch (const cable::CableError& error) {
        std::fprintf(stderr, "gadro_staplplay: %s\n", error.what());
        return kRuntimeFault;
    }
    cable::CablePort port(*cable);
    try {
        const stapl::PlayResult result = stapl::Play(program, line.play, port, line.limits);
        cable->Flush();
        return Report(result);
    } catch (const cable::CableError& error) {
        std::fprintf(stderr, "gadro_staplplay: %s after %llu clocks\n", error.what(),
                     static_cast<unsigned long long>(port.Clocks()));
        return kRuntimeFault;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    staplplay::CommandLine line;
    std::string error;
    if (!staplplay::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
        std::fprintf(stderr, "gadro_staplplay: %s\n%s", error.c_str(), staplplay::kUsage);
        return kUsageError;
    }
    if (line.help) {
        std::printf("%s", staplplay::kUsage);
        return 0;
    }
    // The device's files are part of the command line: a missing one is a usage error, found
    // before the program is read.
    std::vector<simdevice::DeviceConfig> configs(line.devices.size());
    for (std::size_t i = 0; i < line.devices.size(); ++i) {
        if (!simdevice::LoadDeviceConfig(line.devices[i].device, configs[i], error)) {
            std::fprintf(stderr, "gadro_staplplay: %s\n", error.c_str());
            return kUsageError;
        }
    }
    std::vector<stapl::Diagnostic> diagnostics;
    const auto program = stapl::LoadFile(line.staplFile, diagnostics);
    if (!program) {
        for (const stapl::Diagnostic& d : diagnostics)
            std::fprintf(stderr, "%s\n", gadrojob::EscapedText(d.ToString()).c_str());
        return kRefused;
    }
    return line.remotePort != 0 ? PlayRemote(*program, line) : PlayInProcess(*program, line, configs);
}
