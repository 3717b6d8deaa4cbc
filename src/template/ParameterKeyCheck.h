#pragma once
// The check of a name the code stores or reads against the key table (gadro/GadroParameterKeys.h).
// A run checks nothing until a handler is installed; the tests install one that fails the test,
// so a misspelt key shows up there instead of silently reading the default.
#include <string>

using gadroUnknownKeyHandler = void (*)(const std::string& name);

// The handler called with each name the table does not list; null stops the checks.
void gadroSetUnknownKeyHandler(gadroUnknownKeyHandler handler);

// Calls the installed handler when the name is not in the table.
void gadroCheckParameterKey(const std::string& name);
