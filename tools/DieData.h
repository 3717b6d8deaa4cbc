#pragma once
// What the gadro command checks a design against before the library runs: the die's settings and
// the records of its device data file that fix the shape of the data (rows, row lengths, lock bits),
// and the files a run of the die reads.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gadrojob {

struct DeviceSpec;

struct DieData {
  std::string settingsFile;    // "<bundle>/dies/<die>.settings"
  std::string family;          // "FAM" of the settings; empty when not set
  std::string deviceDataFile;  // the device data file the host reads for the die
  std::string geometryFile;    // the geometry file the host reads for the die
  std::map<std::string, std::string> progInfo;                  // [DEVICE_PROG_INFO] name, value
  std::vector<std::pair<std::string, std::string>> templates;  // [PRG_TEMPLATE] standard, path
  std::vector<std::string> packages;  // the "Package" records of [DEVICE_CATALOG]; empty when none

  // A positive count of [DEVICE_PROG_INFO] ("NumberOfMapRows", "RowBits", ...); 0 when absent.
  long Count(const std::string& name) const;
};

// Loads the device's host configuration (LoadDeviceConfiguration) and reads its die data. A device
// data file that cannot be read gives no records (the library reports it when it runs). Throws
// JobError when the settings file cannot be read.
DieData ReadDieData(const DeviceSpec& device);

}  // namespace gadrojob
