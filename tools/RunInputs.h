#pragma once
// A run must never write over one of its own inputs: the only copy of a pass key, the job or the
// template would be replaced by programming text; nor over a read-only file unless forced.
#include <filesystem>
#include <string>
#include <vector>

namespace gadrojob {

struct Design;

struct RunInput {
  std::filesystem::path path;
  std::string what;  // for messages, e.g. "the core data file (core.file)"
};

// The files a run of the design reads: its data and key files, the die's settings, device data,
// geometry and templates.
std::vector<RunInput> DesignInputs(const Design& design);

// Empty when no file the run may write for output (the STAPL file, the numbered files of a FROM
// split, their SVF files) is one of inputs; otherwise what would be replaced, for a message.
std::string OutputOverInput(const std::filesystem::path& output, const std::vector<RunInput>& inputs);

// The files of paths that exist and are read-only (no write permission for anyone, or none for this
// process): a run replaces them only when --force is given.
std::vector<std::filesystem::path> ReadOnlyFiles(const std::vector<std::filesystem::path>& paths);
// "" when none of paths is read-only or force is set; otherwise the message refusing the first.
std::string ReadOnlyOutputProblem(const std::vector<std::filesystem::path>& paths, bool force);

}  // namespace gadrojob
