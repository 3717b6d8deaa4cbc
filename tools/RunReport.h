#pragma once
// What `gadro generate` and `gadro chain` print for build flows (--json), and the report of
// `gadro generate --check-only`, which runs the whole generation into a scratch folder of its own
// and keeps nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Json.h"
#include "JobFile.h"

namespace gadrotool {

struct ReportedFile {
  std::filesystem::path path;
  std::uintmax_t bytes = 0;
};

// The files with their sizes.
std::vector<ReportedFile> WithSizes(const std::vector<std::filesystem::path>& files);

// Where --check-only lets the library write: the output's file name in a folder of this process in
// the system's temporary folder (the staged output creates it and removes it again).
std::filesystem::path CheckOnlyOutput(const std::filesystem::path& output);
// The files a run staged, under the names they would have had beside output, with their sizes.
std::vector<ReportedFile> WouldWrite(const std::filesystem::path& stagedPath, const std::filesystem::path& output);

// The generation's document: the device, the design, the files, the checksum and the security
// summary (never a key).
Json GenerateJson(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum,
                  const std::string& security, bool checkOnly);
// The text of a check-only run.
void PrintCheckOnly(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum,
                    const std::string& security);

// The document of a run that failed; its messages went to standard error.
void PrintFailedRunJson(const char* command, int status);

}  // namespace gadrotool
