#pragma once
// The date of a program's header, shared by the single-device header and the chain store.
#include <string>

// "%4d/%02d/%02d" of today; SOURCE_DATE_EPOCH (seconds, UTC) makes it reproducible.
std::string gadroTodayText();
