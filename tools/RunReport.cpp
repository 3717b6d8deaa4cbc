#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unistd.h>

#include "ErrorRecord.h"

namespace fs = std::filesystem;

namespace gadrotool {

const char* const kKeyInDeviceHint =
    "this program writes encrypted FROM/NVM data: the device must already hold the AES key; program it first with "
    "a security-setting file";

Json RunDocument(const char* command, bool passed, int status) {
  return Json::Object().Set("version", kJsonVersion).Set("command", command).Set("passed", passed).Set("exit_status", status);
}

void PrintFailedRunJson(const char* command, int status) {
  PrintJson(RunDocument(command, false, status).Set("errors", ErrorsJson(ReportedErrors())));
}

bool WritesEncryptedFromOrNvm(const gadrojob::Design& design) {
  if (!design.EncryptionApplies()) return false;
  if (design.encryptFrom && !design.fromMap.empty()) return true;
  for (const gadrojob::NvmInstance& nvm : design.nvm) {
    if (nvm.encrypt) return true;
  }
  return false;
}

namespace {

// The parts the program writes encrypted.
std::vector<std::string> EncryptedParts(const gadrojob::Design& design) {
  std::vector<std::string> parts;
  if (!design.EncryptionApplies()) return parts;
  if (design.encryptCore && !design.coreFile.empty()) parts.push_back("core");
  if (design.encryptFrom && !design.fromMap.empty()) parts.push_back("FROM");
  for (const gadrojob::NvmInstance& nvm : design.nvm) {
    if (nvm.encrypt) parts.push_back("NVM " + nvm.instance);
  }
  return parts;
}

std::string LockBitsText(const gadrojob::Design& design) {
  char lock[32];
  std::snprintf(lock, sizeof lock, "0x%X", static_cast<unsigned>(design.lockBits));
  return lock;
}

}  // namespace

std::string SecuritySummary(const gadrojob::Design& design) {
  std::string summary;
  auto add = [&summary](const std::string& item) { summary += (summary.empty() ? "" : ", ") + item; };
  if (design.securitySetting) add("security setting");
  if (design.permanentLock) add("PERMANENT LOCK (the device can never be unlocked)");
  if (design.securedDevice) add("secured device");
  if (!design.passKey.empty()) add("pass key");
  if (!design.aesKey.empty()) add("AES key");
  for (const std::string& part : EncryptedParts(design)) add("encrypted " + part);
  add("lock bits " + LockBitsText(design));
  return summary;
}

Json SecurityJson(const gadrojob::Design& design) {
  Json parts = Json::Array();
  for (const std::string& part : EncryptedParts(design)) parts.Push(part);
  return Json::Object()
      .Set("secured", design.securedDevice)
      .Set("security_setting", design.securitySetting)
      .Set("permanent_lock", design.permanentLock)
      .Set("pass_key_set", !design.passKey.empty())
      .Set("aes_key_set", !design.aesKey.empty())
      .Set("lock_bits", LockBitsText(design))
      .Set("encrypted", parts)
      .Set("needs_key_in_device", WritesEncryptedFromOrNvm(design))
      .Set("note", WritesEncryptedFromOrNvm(design) ? Json(kKeyInDeviceHint) : Json())
      .Set("summary", SecuritySummary(design));
}

void PrintSecurity(const gadrojob::Design& design) {
  std::printf("Security: %s\n", SecuritySummary(design).c_str());
  if (WritesEncryptedFromOrNvm(design)) std::printf("Note: %s.\n", kKeyInDeviceHint);
}

std::vector<ReportedFile> WithSizes(const std::vector<fs::path>& files) {
  std::vector<ReportedFile> reported;
  for (const fs::path& file : files) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(file, error);
    reported.push_back({file, error ? 0 : bytes});
  }
  return reported;
}

std::vector<ReportedFile> WouldWrite(const fs::path& stagedPath, const fs::path& output) {
  std::vector<fs::path> staged;
  std::error_code error;
  for (fs::directory_iterator it(stagedPath.parent_path(), error), end; !error && it != end; it.increment(error)) {
    staged.push_back(it->path());
  }
  std::sort(staged.begin(), staged.end());
  std::vector<ReportedFile> files = WithSizes(staged);
  for (ReportedFile& file : files) file.path = output.parent_path() / file.path.filename();
  return files;
}

Json GenerateJson(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum,
                  bool checkOnly) {
  Json list = Json::Array();
  for (const ReportedFile& file : files) list.Push(Json::Object().Set("path", file.path.string()).Set("bytes", file.bytes));
  return RunDocument("generate", true, 0)
      .Set("check_only", checkOnly)
      .Set("job", job.jobFile.string())
      .Set("family", job.device.family)
      .Set("die", job.device.die)
      .Set("package", job.device.package)
      .Set("design", job.designName)
      .Set("usercode", job.usercode)
      .Set(checkOnly ? "would_write" : "files", list)
      .Set("design_checksum", checksum != nullptr ? Json(checksum) : Json())
      .Set("security", SecurityJson(job));
}

void PrintCheckOnly(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum) {
  std::printf("Check only: the job and its inputs are sound for %s (%s, %s); nothing was written.\n",
              job.device.die.c_str(), job.device.family.c_str(), job.device.package.c_str());
  std::printf("Would write:\n");
  for (const ReportedFile& file : files) std::printf("  %s  %ju bytes\n", file.path.c_str(), file.bytes);
  std::printf("Design checksum: %s\n", checksum != nullptr ? checksum : "none");
  PrintSecurity(job);
}

}  // namespace gadrotool
