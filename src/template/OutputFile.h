#pragma once
// Opening an output file of a run (STAPL or SVF) on a stream of its own.
#include <fstream>
#include <string>

// Opens file on fileName, replacing it; a file that will hold key material is made readable and
// writable by its owner only before anything is written to it. False when it cannot be created;
// reason then holds the system's words ("No such file or directory").
bool gadroOpenOutputFile(std::ofstream& file, const std::string& fileName, bool holdsKeys, std::string& reason);
