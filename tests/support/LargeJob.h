#pragma once
// The job of the large sample design (examples/designs/large: 3000 rows of 30 tiles) written into a
// folder of a test, its core data generated once into the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ReadWholeFile.h"
#include "RunCommand.h"

// The path of the job file written into folder.
inline std::string LargeJob(const std::filesystem::path& folder) {
  const std::string examples = std::string(GADRO_SOURCE_DIR) + "/examples";
  const std::filesystem::path core = std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "tool" / "signal-large.dat";
  if (!std::filesystem::exists(core)) {
    // A name of its own for each writer, so that test programs running at once never share a part.
    const std::string part = core.string() + "." + std::to_string(::getpid()) + ".part";
    const CommandResult made = RunCommand("python3 " + Quote(examples + "/generate_core.py") +
                                          " --rows 3000 --tiles 30 --seed 2 -o " + Quote(part) + " && mv " +
                                          Quote(part) + " " + Quote(core.string()));
    EXPECT_EQ(made.exitCode, 0) << made.out;
  }
  std::string job = ReadWholeFile(examples + "/designs/large/job.toml");
  job.replace(job.find("../../devicedata"), 16, examples + "/devicedata");
  job.replace(job.find("\"large.dat\""), 11, "\"" + core.string() + "\"");
  const std::filesystem::path file = folder / "job.toml";
  std::ofstream(file) << job;
  return file.string();
}
