#pragma once
// Keys in the command's memory: key files, the keys of a job or chain, the keys a checked program
// writes. No dump of the process may take them along, and the texts that held them are wiped once
// they are used.
#include <string>

namespace gadrotool {

// Makes the process not dumpable (no core dump, no attaching debugger of the same user, /proc
// files of the process readable by root only) and its core file limit 0. Before any key is read.
void KeepKeysOutOfDumps();

// Overwrites the characters of text with zeros, then empties it.
void WipeText(std::string& text);

}  // namespace gadrotool
