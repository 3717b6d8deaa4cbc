#pragma once
// What `gadro generate` and `gadro chain` print for build flows (--json), and the report of
// `gadro generate --check-only`, which runs the whole generation into memory and keeps nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Json.h"
#include "JobFile.h"

namespace gadrotool {

// The version of the JSON documents' layout (docs/command-line.md), the "version" member of each.
constexpr int kJsonVersion = 1;

// The members every document starts with: "version", "command", "passed" and "exit_status".
Json RunDocument(const char* command, bool passed, int status);

// The document of a run that failed: RunDocument with the run's errors (ReportedErrors).
void PrintFailedRunJson(const char* command, int status);

// Said when a program writes encrypted FROM or NVM data, which a device decrypts with the AES key it
// already holds: a blank device refuses it.
extern const char* const kKeyInDeviceHint;

// Whether the design's program writes encrypted FROM or NVM data.
bool WritesEncryptedFromOrNvm(const gadrojob::Design& design);

// What the design asks for, in words; never a key.
std::string SecuritySummary(const gadrojob::Design& design);
// The same as fields: "secured", "security_setting", "permanent_lock", "pass_key_set", "aes_key_set",
// "lock_bits", "encrypted" (the parts: "core", "FROM", "NVM <instance>"), "needs_key_in_device"
// with its "note" (kKeyInDeviceHint, or null), and "summary", the text.
Json SecurityJson(const gadrojob::Design& design);

struct ReportedFile {
  std::filesystem::path path;
  std::uintmax_t bytes = 0;
};

// The files with their sizes.
std::vector<ReportedFile> WithSizes(const std::vector<std::filesystem::path>& files);

// The files a run staged, under the names they would have had beside output, with their sizes.
std::vector<ReportedFile> WouldWrite(const std::filesystem::path& stagedPath, const std::filesystem::path& output);

// The generation's document: the device, the design, the files, the checksum and the security
// (never a key).
Json GenerateJson(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum,
                  bool checkOnly);
// The security lines of a generation's summary: "Security: ...", and the hint when the program
// needs the key in the device.
void PrintSecurity(const gadrojob::Design& design);
// The text of a check-only run.
void PrintCheckOnly(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum);

}  // namespace gadrotool
