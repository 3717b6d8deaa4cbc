#include "RunInputs.h"

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

#include "JobFile.h"

namespace fs = std::filesystem;

namespace gadrojob {

namespace {

// The SVF files of a STAPL file are named "<STAPL file>_<suffix>.SVF".
const char* const kSvfSuffixes[] = {"EPV", "V", "E_K", "P_K"};

// The name without its last extension; the library names split files "<that>_<n>.stp".
std::string Stem(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool IsNumberedStapl(const std::string& name, const std::string& stem) {
  const std::string head = stem + "_";
  const std::string tail = ".stp";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (number[0] == '0') return false;
  for (char c : number) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Whether a STAPL file of the run may bear this name, given the output's file name.
bool IsStaplName(const std::string& name, const std::string& outputName) {
  return name == outputName || IsNumberedStapl(name, Stem(outputName));
}

// Whether the run may write a file of this name into the output's folder.
bool IsOutputName(const std::string& name, const std::string& outputName) {
  if (IsStaplName(name, outputName)) return true;
  for (const char* suffix : kSvfSuffixes) {
    const std::string tail = std::string("_") + suffix + ".SVF";
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        IsStaplName(name.substr(0, name.size() - tail.size()), outputName)) {
      return true;
    }
  }
  return false;
}

fs::path Canonical(const fs::path& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

std::vector<RunInput> DesignInputs(const Design& design) {
  std::vector<RunInput> inputs;
  const auto add = [&inputs](const std::string& path, const std::string& what) {
    if (!path.empty()) inputs.push_back({path, what});
  };
  add(design.coreFile, "the core data file (core.file)");
  add(design.fromMap, "the FROM map file (from.map)");
  for (std::size_t i = 0; i < design.nvm.size(); ++i) {
    add(design.nvm[i].file, "the NVM data file (nvm[" + std::to_string(i) + "].file)");
  }
  add(design.passKeyFile, "the pass key file (security.pass_key_file)");
  add(design.aesKeyFile, "the AES key file (security.aes_key_file)");
  add(design.die.settingsFile, "the die's settings file");
  add(design.die.deviceDataFile, "the die's device data file");
  add(design.die.geometryFile, "the die's geometry file");
  for (const auto& [standard, path] : design.die.templates) add(path, "the die's " + standard + " template");
  return inputs;
}

std::string OutputOverInput(const fs::path& output, const std::vector<RunInput>& inputs) {
  const fs::path folder = Canonical(output.parent_path().empty() ? fs::path(".") : output.parent_path());
  const std::string outputName = output.filename().string();
  for (const RunInput& input : inputs) {
    const fs::path path = Canonical(input.path);
    std::error_code error;
    const bool sameFolder = path.parent_path() == folder;
    // A second link to the input under an output name is the input too.
    bool linked = false;
    if (!sameFolder || !IsOutputName(path.filename().string(), outputName)) {
      for (const char* suffix : {"", "_EPV.SVF", "_V.SVF", "_E_K.SVF", "_P_K.SVF"}) {
        const fs::path candidate = folder / (outputName + suffix);
        if (fs::exists(candidate, error) && fs::equivalent(candidate, path, error)) {
          linked = true;
          break;
        }
      }
      if (!linked) continue;
    }
    return path.string() + " is " + input.what + " of this run: writing the programming files would replace it";
  }
  return std::string();
}

std::vector<fs::path> ReadOnlyFiles(const std::vector<fs::path>& paths) {
  std::vector<fs::path> readOnly;
  for (const fs::path& path : paths) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) readOnly.push_back(path);
  }
  return readOnly;
}

std::string ReadOnlyOutputProblem(const std::vector<fs::path>& paths, bool force) {
  const std::vector<fs::path> readOnly = ReadOnlyFiles(paths);
  if (force || readOnly.empty()) return std::string();
  std::string more;
  if (readOnly.size() > 1) more = " (and " + std::to_string(readOnly.size() - 1) + " more of the run's files)";
  return readOnly.front().string() + " exists and is read-only" + more + "; give --force to replace it";
}

}  // namespace gadrojob
