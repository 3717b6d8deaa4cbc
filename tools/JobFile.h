#pragma once
// Job files of the gadro command: one TOML file describing one single-device generation
// (documented in docs/job-file.md); the design part is shared with the chain file's devices.
// Reading validates everything that can be checked before the library runs; every error names the
// job file, the line and the key (or the key file and its line).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "DieData.h"
#include "ErrorRecord.h"
#include "gadro/GadroParameterData.h"

namespace gadrojob {

// A validation error; what() is the complete message, e.g. "job.toml:7: core.file: file not found: ...",
// the text of its record.
class JobError : public std::runtime_error {
 public:
  // A message that names no file, line or key of its own.
  explicit JobError(const std::string& message);
  explicit JobError(gadrotool::ErrorRecord record);
  const gadrotool::ErrorRecord& Record() const { return m_record; }

 private:
  gadrotool::ErrorRecord m_record;
};

// Reads one TOML table of a job or chain file. Every message names the file, the line and the key
// (qualified by the table's prefix, e.g. "nvm[0].file"). Throws JobError.
class TableReader {
 public:
  TableReader(std::string fileName, const toml::table& table, std::string prefix);

  // Rejects keys that are not in known.
  void RejectUnknown(const std::set<std::string>& known) const;
  [[noreturn]] void Fail(uint32_t line, const std::string& key, const std::string& what) const;
  [[noreturn]] void FailAtTable(const std::string& key, const std::string& what) const;

  const std::string& FileName() const { return m_fileName; }
  std::string Qualified(const std::string& key) const;
  const toml::node* Find(const std::string& key) const { return m_table.get(key); }
  // The key's line, or the table's line when the key is absent.
  uint32_t LineOf(const std::string& key) const;

  std::string String(const std::string& key, bool required, const std::string& fallback = "") const;
  bool Bool(const std::string& key, bool fallback) const;
  // An absent boolean gives no value.
  std::optional<bool> OptionalBool(const std::string& key) const;
  int64_t Integer(const std::string& key, int64_t fallback, int64_t low, int64_t high) const;
  // A required integer.
  int64_t Integer(const std::string& key, int64_t low, int64_t high) const;
  const toml::table* Table(const std::string& key) const;
  // A reader of a nested table, its keys qualified by key; null when the key is absent.
  std::optional<TableReader> Nested(const std::string& key) const;
  // Readers of an array of tables ("[[key]]" or an array of inline tables), qualified "key[i]".
  std::vector<TableReader> Array(const std::string& key) const;

 private:
  std::string m_fileName;
  const toml::table& m_table;
  std::string m_prefix;
};

struct NvmInstance {
  std::string file;      // absolute path
  std::string instance;  // instance name in the design
  int module = 0;        // NVM module number on the device
  bool encrypt = false;
};

// The device part of a design, with the host configuration it needs.
struct DeviceSpec {
  std::string bundle;  // device data bundle folder (ZELVO_SW_ROOTDIR), absolute
  std::string family;
  std::string die;
  std::string package;
  std::vector<std::pair<std::string, std::string>> variables;  // host variables, in file order
};

// What a job file describes about one device's design, also read from the devices of a chain file.
struct Design {
  DeviceSpec device;

  std::string designName;
  std::string usercode;
  uint32_t tckFrequency = 0;
  bool sma = false;

  std::string coreFile;  // absolute, or empty
  bool encryptCore = false;

  std::string fromMap;  // absolute, or empty
  unsigned fromPerFile = 1;
  bool encryptFrom = false;

  std::vector<NvmInstance> nvm;

  uint32_t lockBits = 0;
  bool securedDevice = false;
  bool securitySetting = false;
  // The job asks in so many words for a device that can never be unlocked again.
  bool permanentLock = false;
  // Key texts of 32 hexadecimal digits, or empty. Secret: never print them.
  std::string passKey;
  std::string aesKey;
  // The key files they were read from (absolute), or empty (none, or an environment variable).
  std::string passKeyFile;
  std::string aesKeyFile;

  // The die the design was checked against.
  DieData die;

  // Encryption takes effect only on a secured device outside the security-setting flow.
  bool EncryptionApplies() const { return securedDevice && !securitySetting; }

  Design() = default;
  Design(const Design&) = default;
  Design& operator=(const Design& other);
  // Wipes the key texts.
  ~Design();
};

// The tables that describe a design: "device", "design", "core", "from", "nvm", "security", "variables".
const std::set<std::string>& DesignKeys();

// Reads the design tables of tables (its other keys are the caller's) and checks the design against
// its die, whose host configuration it loads (LoadDeviceConfiguration). Relative paths are taken
// from folder; bundle is the device data bundle, absolute. Throws JobError.
Design ReadDesign(const TableReader& tables, const std::filesystem::path& folder, const std::string& bundle);

// Empty when a job may ask for the option (the die's own options come from its settings file);
// otherwise why not.
std::string OptionProblem(const std::string& option);

// A whole TOML file; syntax errors become a JobError naming the file and the line.
toml::table ParseTomlFile(const std::string& name, const std::filesystem::path& file);

// The folder named by key (relative to folder), checked to exist.
std::string ExistingFolder(const TableReader& reader, const std::filesystem::path& folder, const std::string& key);
// The file named by key (relative to folder), checked to exist.
std::string ExistingFile(const TableReader& reader, const std::filesystem::path& folder, const std::string& key);

struct Job : Design {
  std::filesystem::path jobFile;  // absolute
  std::string output;  // STAPL file, absolute
  std::string outputWhere;  // "job.toml:2: output", for messages about the output
  std::vector<std::string> options;
};

// Reads and validates a job file. Relative paths are taken from the job file's folder.
// Throws JobError.
Job ReadJobFile(const std::string& path);
// ReadJobFile of a job file already parsed (root is ParseTomlFile of path).
Job ReadJob(const std::string& path, const toml::table& root);

// Reads one key text from a key file: blank lines and "#" comments are allowed around exactly one
// line of 32 hexadecimal digits. keyName names the job key for messages, shownFile the file (a
// stand-in where its name may be a key text). Throws JobError naming the key, the file and the
// line (never the key's text).
std::string ReadKeyFile(const std::filesystem::path& file, const std::string& keyName, const std::string& shownFile);

// Host configuration of a device: forgets every variable and option, loads the die's settings
// file "<bundle>/dies/<die>.settings", then sets "ZELVO_SW_ROOTDIR", "PACKAGE" and the device's
// variables. Throws JobError when the settings file cannot be read.
void LoadDeviceConfiguration(const DeviceSpec& device);
// LoadDeviceConfiguration, then the job's options.
void LoadHostConfiguration(const Job& job);

// The parameter record that the library receives for the job.
GadroParameterData MakeParameterData(const Job& job, const std::string& programName,
                                     const std::string& programVersion);

}  // namespace gadrojob
