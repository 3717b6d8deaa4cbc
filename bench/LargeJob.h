#pragma once
// The job of the large design (examples/designs/large/job.toml) on the large die KQ90T30F8 with
// rows map rows of 30 tiles: its core data made by examples/generate_core.py in work, and, for a
// row count other than the die's 3,000, a scratch copy of the device data bundle whose die has that
// many rows.
#include <filesystem>
#include <fstream>
#include <string>

#include "ReadWholeFile.h"
#include "RunCommand.h"

struct LargeJob {
  std::filesystem::path job;  // the job file, written in work
  std::string error;          // why the job could not be made; empty when it was
};

constexpr int kLargeDieRows = 3000;

inline LargeJob MakeLargeJob(const std::filesystem::path& work, int rows = kLargeDieRows) {
  namespace fs = std::filesystem;
  const fs::path source = GADRO_SOURCE_DIR;
  LargeJob made;
  fs::create_directories(work);
  fs::path bundle = source / "examples" / "devicedata";
  if (rows != kLargeDieRows) {
    const fs::path scratch = work / "devicedata";
    fs::remove_all(scratch);
    fs::copy(bundle, scratch, fs::copy_options::recursive);
    const fs::path ddf = scratch / "ddf" / "KQ90T30F8.ddf";
    std::string text = ReadWholeFile(ddf);
    const std::string line = "NumberOfMapRows " + std::to_string(kLargeDieRows) + "\n";
    const std::size_t at = text.find(line);
    if (at == std::string::npos) {
      made.error = ddf.string() + " does not hold \"" + line.substr(0, line.size() - 1) + "\"";
      return made;
    }
    text.replace(at, line.size(), "NumberOfMapRows " + std::to_string(rows) + "\n");
    std::ofstream(ddf, std::ios::trunc) << text;
    bundle = scratch;
  }
  const fs::path core = work / "large.dat";
  const CommandResult coreMade =
      RunCommand("python3 " + Quote((source / "examples" / "generate_core.py").string()) + " --rows " +
                 std::to_string(rows) + " --tiles 30 --seed 2 -o " + Quote(core.string()));
  if (coreMade.exitCode != 0) {
    made.error = "generate_core.py: " + coreMade.out;
    return made;
  }
  // The sample job, with its paths taken from the sample's folder and the core data made here.
  std::string job = ReadWholeFile(source / "examples" / "designs" / "large" / "job.toml");
  const std::string bundleKey = "bundle = \"../../devicedata\"", fileKey = "file = \"large.dat\"";
  job.replace(job.find(bundleKey), bundleKey.size(), "bundle = \"" + bundle.string() + "\"");
  job.replace(job.find(fileKey), fileKey.size(), "file = \"" + core.string() + "\"");
  made.job = work / "job.toml";
  std::ofstream(made.job) << job;
  return made;
}
