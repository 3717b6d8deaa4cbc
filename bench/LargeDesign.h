#pragma once
// The large design (3,000 map rows of 30 tiles on the KQ90T30F8 die): its job (LargeJob.h), its
// files by gadro generate into a folder of the build tree, once per benchmark run, and its STAPL
// program loaded by our player.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "LargeJob.h"
#include "Options.h"
#include "StaplPlayer.h"

struct LargeDesign {
  decltype(stapl::LoadFile(std::declval<const std::filesystem::path&>(),
                           std::declval<std::vector<stapl::Diagnostic>&>())) program;
  std::filesystem::path stapl;
  std::filesystem::path deviceData;
  std::string family = "ORVANE";
  simdevice::DeviceConfig config;
  std::string error;  // why the design could not be made; empty when it was
};

// options: the --options of gadro generate, or empty for the job's own (SVF files too).
inline LargeDesign MakeLargeDesign(const std::filesystem::path& work, const std::string& options) {
  namespace fs = std::filesystem;
  const fs::path source = GADRO_SOURCE_DIR;
  LargeDesign d;
  const LargeJob job = MakeLargeJob(work);
  if (!job.error.empty()) {
    d.error = job.error;
    return d;
  }
  d.stapl = work / "large.stp";
  const CommandResult generated =
      RunCommand(std::string(GADRO_BINARY_DIR) + "/tools/gadro generate " + Quote(job.job.string()) + " -o " +
                 Quote(d.stapl.string()) + (options.empty() ? "" : " --options " + options));
  if (generated.exitCode != 0) {
    d.error = "gadro generate: " + generated.out;
    return d;
  }
  std::vector<stapl::Diagnostic> diagnostics;
  d.program = stapl::LoadFile(d.stapl, diagnostics);
  if (!d.program) {
    d.error = "the large design's STAPL file is refused:";
    for (const stapl::Diagnostic& diagnostic : diagnostics) d.error += " " + diagnostic.ToString();
    return d;
  }
  d.deviceData = source / "examples" / "devicedata" / "ddf" / "KQ90T30F8.ddf";
  simdevice::Options device;
  device.deviceData = d.deviceData.string();
  device.family = d.family;
  simdevice::LoadDeviceConfig(device, d.config, d.error);
  return d;
}
