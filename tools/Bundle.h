#pragma once
// Device data bundles as the inspecting commands see them: the bundle installed with the command,
// and the dies of a bundle with what `gadro list` shows of each.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace gadrotool {

// A bundle that cannot be read; what() names the folder or file.
class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bundle installed beside the command (<prefix>/share/gadro for <prefix>/bin/gadro), whether or
// not it exists.
std::filesystem::path InstalledBundle();
// folder when given, else the installed bundle; checked to be a folder with a dies/ folder.
// Throws BundleError.
std::filesystem::path ChosenBundle(const std::string& folder);

struct BundleDie {
  std::string name;  // the die, as its settings file is named
  std::string family;
  std::string settingsFile;
  std::string deviceDataFile;
  std::string idcode;  // as the device data file writes it
  std::string note;    // "DeviceNote"
  long rows = 0;       // "NumberOfMapRows"
  long rowBits = 0;
  long encRowBits = 0;
  long ulockBits = 0;
  // From the [DEVICE_CATALOG] section, which only the command reads.
  long fromPages = 0;
  long fromPageBits = 0;
  long nvmModules = 0;
  std::vector<std::string> packages;
};

// Every die of the bundle (dies/*.settings), sorted by family, then name. Throws BundleError.
std::vector<BundleDie> ReadBundle(const std::filesystem::path& bundle);
// The dies whose device data files give this IDCODE (hexadecimal, any case), in the bundle's order.
std::vector<const BundleDie*> DiesWithIdcode(const std::vector<BundleDie>& dies, const std::string& idcode);

}  // namespace gadrotool
