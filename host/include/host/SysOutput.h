#pragma once
// Where the library's output files go. By default each one is a file that the library creates
// under the name it was given. A host may take them instead (a sink): the library then creates no
// file at all, and writes each file's text into the stream buffer that the sink gives for its name
// (the host's own check of a whole generation, say, that must leave no key on a disk). The sink is
// the process's, for every generation while it is set.
#include <functional>
#include <memory>
#include <streambuf>
#include <string>

// The buffer the file named fileName is written into; holdsKeys: the file will hold key material.
// A null buffer: the file cannot be created (the generation fails as for a file system error).
using SysOutputSink = std::function<std::unique_ptr<std::streambuf>(const std::string& fileName, bool holdsKeys)>;

// Installs a sink and returns the previous one; an empty sink restores the file system.
SysOutputSink SysSetOutputSink(SysOutputSink sink);

// Whether a sink is set, and the buffer it gives for fileName (null when it refuses the file).
bool SysOutputSinkSet();
std::unique_ptr<std::streambuf> SysOpenOutputBuffer(const std::string& fileName, bool holdsKeys);
