#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gadrotool {

std::vector<ReportedFile> WithSizes(const std::vector<fs::path>& files) {
  std::vector<ReportedFile> reported;
  for (const fs::path& file : files) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(file, error);
    reported.push_back({file, error ? 0 : bytes});
  }
  return reported;
}

fs::path CheckOnlyOutput(const fs::path& output) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  return (error ? fs::path("/tmp") : temporary) / ("gadro-check-" + std::to_string(::getpid())) / output.filename();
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
                  const std::string& security, bool checkOnly) {
  Json list = Json::Array();
  for (const ReportedFile& file : files) list.Push(Json::Object().Set("path", file.path.string()).Set("bytes", file.bytes));
  return Json::Object()
      .Set("command", "generate")
      .Set("passed", true)
      .Set("exit_status", 0)
      .Set("check_only", checkOnly)
      .Set("job", job.jobFile.string())
      .Set("family", job.device.family)
      .Set("die", job.device.die)
      .Set("package", job.device.package)
      .Set("design", job.designName)
      .Set("usercode", job.usercode)
      .Set(checkOnly ? "would_write" : "files", list)
      .Set("design_checksum", checksum != nullptr ? Json(checksum) : Json())
      .Set("security", security);
}

void PrintCheckOnly(const gadrojob::Job& job, const std::vector<ReportedFile>& files, const char* checksum,
                    const std::string& security) {
  std::printf("Check only: the job and its inputs are sound for %s (%s, %s); nothing was written.\n",
              job.device.die.c_str(), job.device.family.c_str(), job.device.package.c_str());
  std::printf("Would write:\n");
  for (const ReportedFile& file : files) std::printf("  %s  %ju bytes\n", file.path.c_str(), file.bytes);
  std::printf("Design checksum: %s\n", checksum != nullptr ? checksum : "none");
  std::printf("Security: %s\n", security.c_str());
}

void PrintFailedRunJson(const char* command, int status) {
  PrintJson(Json::Object().Set("command", command).Set("passed", false).Set("exit_status", status));
}

}  // namespace gadrotool
