#pragma once
// Input files that the host names to the library (core data, FROM map, algorithm template). They
// are opened without ever waiting for a writer, and only regular files are read: a folder, a FIFO
// or a device such as /dev/zero is no input, and reading one would block or never end.
#include <cstdint>
#include <cstdio>
#include <string>

enum class gadroInputOpen { kOpened, kCannotOpen, kNotRegular };

// kOpened: file is open for reading and size holds its size in bytes. Otherwise file is null and
// reason says why, for a message that names the file before it ("cannot be opened: No such file or
// directory", "is not a regular file").
gadroInputOpen gadroOpenInputFile(const std::string& path, std::FILE*& file, std::uint64_t& size, std::string& reason);
