#pragma once
// Names that the library copies into a STAPL program as declarations (FROM region variables).
#include <string>

// Empty when name can be declared in a STAPL program: a letter, then letters, digits and
// underscores, at most 32 characters, and no keyword, state or function name of the language.
// Otherwise what is wrong with it, in words.
std::string gadroStaplNameProblem(const std::string& name);
// The spelling that STAPL compares names by: names differing only in letter case are one name.
std::string gadroStaplNameKey(const std::string& name);
