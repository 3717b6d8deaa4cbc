#pragma once
// Device data section reader of the host. The file read is the host's choice: the variable
// "DEVICE_DATA_FILE" when defined, else "<ZELVO_SW_ROOTDIR>/ddf/<DIE>.ddf".
#include <string>

// Called once per record; returns 0 to go on.
typedef int (*YxelRecordFunc)(void* context, int fieldCount, char** fields);

// 0 when the section was read completely; non-zero for a missing file or section, a malformed
// file (a message naming file and line goes to the print service) or a callback that returned
// non-zero.
int YxelReadSection(const char* section, YxelRecordFunc callback, void* context);
// Reports a record error (source position of the reporting code); returns non-zero, which the
// callback returns to make the reader fail.
int YxelErrFunc(int sourceLine, const char* sourceFile);
// Releases what the reader holds (its parsed file).
void YxelKill();
// Host-side: the device data file a read would use now, or "" (with a message) when none can be named.
std::string YxelDeviceDataFile();
