#pragma once
// The files the gadro command reads itself (job and chain files, key files, a chain device's core
// data, the files it checks): only regular files, and none larger than its kind can be, refused by
// its size before it is read. A FIFO named as an input is refused, never waited on. A file that
// cannot be read is named with the system's reason ("No such file or directory").
#include <cstddef>
#include <filesystem>
#include <string>

namespace gadrojob {

// A job or chain file is a page of TOML; a key file is one key line with a few comments around it.
constexpr std::size_t kMaxTomlFileBytes = 1 << 20;
constexpr std::size_t kMaxKeyFileBytes = 64 << 10;
// Core data of a die whose device data give no row counts: room for the largest die's 19 MB.
constexpr std::size_t kMaxCoreBytesWithoutDieRows = 64 << 20;

// "" when path names a regular file that can be opened for reading; else why not:
// "file not found (No such file or directory)", "cannot read the file (Permission denied)",
// "not a regular file".
std::string InputFileReason(const std::filesystem::path& path);
// InputFileReason for a file that is missing or cannot be opened; "" for one that exists and can be
// opened, regular or not (its reader refuses what is not a regular file in its own words).
std::string MissingOrUnreadable(const std::filesystem::path& path);
// InputFileReason as a message naming shown
// (the path as a message may show it): "file not found: <shown> (No such file or directory)",
// "cannot read the file: <shown> (Permission denied)", "not a regular file: <shown>".
std::string InputFileProblem(const std::filesystem::path& path, const std::string& shown);

// The whole file. Throws JobError naming shownFile (and key, when given) when it cannot be read, is
// not a regular file or has more than maxBytes.
std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, const std::string& shownFile,
                            const std::string& key = "");

}  // namespace gadrojob
