#pragma once
// The files the gadro command reads itself (job and chain files, key files, a chain device's core
// data): only regular files, and none larger than its kind can be, refused by its size before it
// is read. A FIFO named as an input is refused, never waited on.
#include <cstddef>
#include <filesystem>
#include <string>

namespace gadrojob {

// A job or chain file is a page of TOML; a key file is one key line with a few comments around it.
constexpr std::size_t kMaxTomlFileBytes = 1 << 20;
constexpr std::size_t kMaxKeyFileBytes = 64 << 10;
// Core data of a die whose device data give no row counts: room for the largest die's 19 MB.
constexpr std::size_t kMaxCoreBytesWithoutDieRows = 64 << 20;

// "" when path names a regular file; else why not, for a message that names the file after it:
// "file not found" or "not a regular file".
std::string RegularFileProblem(const std::filesystem::path& path);

// The whole file. Throws JobError "<where>: ..." when it cannot be read, is not a regular file or
// has more than maxBytes.
std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, const std::string& where);

}  // namespace gadrojob
