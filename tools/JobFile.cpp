#include "JobFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "Bundle.h"
#include "InputFiles.h"
#include "Suggest.h"
#include "KeyMemory.h"
#include "TextRules.h"
#include "TomlBounds.h"
#include "gadro/GadroParameterKeys.h"
#include "host/DefConfig.h"
#include "host/ZelvoText.h"

namespace fs = std::filesystem;

namespace gadrojob {

namespace {

// A syntax message of the TOML parser without the document text it quotes, which may be a key
// written in the wrong place; a single quoted character ("saw 'x'") is kept.
std::string WithoutQuotedText(const std::string& description) {
  std::string result;
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = description.find('\'', from);
    if (open == std::string::npos) break;
    const std::size_t close = description.find('\'', open + 1);
    const std::size_t end = close == std::string::npos ? description.size() : close + 1;
    const std::size_t length = end - open - (close == std::string::npos ? 1 : 2);
    result += description.substr(from, open - from);
    const bool oneCharacter = length == 1 || (length == 2 && description[open + 1] == '\\');
    result += oneCharacter ? description.substr(open, end - open) : std::string("(text not shown)");
    from = end;
  }
  return result + description.substr(std::min(from, description.size()));
}

}  // namespace

JobError::JobError(const std::string& message) : JobError(gadrotool::ErrorRecord{"", "", "", 0, 0, "", "", message}) {}

JobError::JobError(gadrotool::ErrorRecord record) : std::runtime_error(record.Text()), m_record(std::move(record)) {}

TableReader::TableReader(std::string fileName, const toml::table& table, std::string prefix)
    : m_fileName(std::move(fileName)), m_table(table), m_prefix(std::move(prefix)) {}

void TableReader::RejectUnknown(const std::set<std::string>& known) const {
  for (auto&& [key, node] : m_table) {
    const std::string name(key.str());
    if (!known.count(name)) {
      const std::string shown = PrintableName(name);
      Fail(key.source().begin.line, Qualified(shown),
           "unknown key" + (shown == name ? gadrotool::DidYouMean(name, {known.begin(), known.end()}) : std::string()));
    }
  }
}

void TableReader::Fail(uint32_t line, const std::string& key, const std::string& what) const {
  gadrotool::ErrorRecord record;
  record.file = m_fileName;
  record.line = std::max<uint32_t>(line, 1);
  record.key = key;
  record.message = what;
  throw JobError(record);
}

void TableReader::FailAtTable(const std::string& key, const std::string& what) const {
  Fail(m_table.source().begin.line, key, what);
}

std::string TableReader::Qualified(const std::string& key) const {
  return m_prefix.empty() ? key : m_prefix + "." + key;
}

uint32_t TableReader::LineOf(const std::string& key) const {
  const toml::node* node = Find(key);
  return node ? node->source().begin.line : m_table.source().begin.line;
}

std::string TableReader::String(const std::string& key, bool required, const std::string& fallback) const {
  const toml::node* node = Find(key);
  if (!node) {
    if (required) FailAtTable(Qualified(key), "missing (a string is required)");
    return fallback;
  }
  if (!node->is_string()) Fail(node->source().begin.line, Qualified(key), "must be a string");
  return *node->value<std::string>();
}

bool TableReader::Bool(const std::string& key, bool fallback) const {
  return OptionalBool(key).value_or(fallback);
}

std::optional<bool> TableReader::OptionalBool(const std::string& key) const {
  const toml::node* node = Find(key);
  if (!node) return std::nullopt;
  if (!node->is_boolean()) Fail(node->source().begin.line, Qualified(key), "must be true or false");
  return *node->value<bool>();
}

int64_t TableReader::Integer(const std::string& key, int64_t fallback, int64_t low, int64_t high) const {
  if (!Find(key)) return fallback;
  return Integer(key, low, high);
}

int64_t TableReader::Integer(const std::string& key, int64_t low, int64_t high) const {
  const toml::node* node = Find(key);
  if (!node) FailAtTable(Qualified(key), "missing (an integer is required)");
  if (!node->is_integer()) Fail(node->source().begin.line, Qualified(key), "must be an integer");
  const int64_t value = *node->value<int64_t>();
  if (value < low || value > high) {
    Fail(node->source().begin.line, Qualified(key),
         "must be from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

const toml::table* TableReader::Table(const std::string& key) const {
  const toml::node* node = Find(key);
  if (!node) return nullptr;
  if (!node->is_table()) Fail(node->source().begin.line, Qualified(key), "must be a table");
  return node->as_table();
}

std::optional<TableReader> TableReader::Nested(const std::string& key) const {
  const toml::table* table = Table(key);
  if (!table) return std::nullopt;
  return TableReader(m_fileName, *table, Qualified(key));
}

std::vector<TableReader> TableReader::Array(const std::string& key) const {
  std::vector<TableReader> readers;
  const toml::node* node = Find(key);
  if (!node) return readers;
  if (!node->is_array_of_tables()) {
    Fail(node->source().begin.line, Qualified(key), "must be an array of tables ([[" + Qualified(key) + "]])");
  }
  int index = 0;
  for (auto&& item : *node->as_array()) {
    readers.emplace_back(m_fileName, *item.as_table(), Qualified(key) + "[" + std::to_string(index++) + "]");
  }
  return readers;
}

namespace {

// What is stripped around a key text: line ends of either convention and plain blanks.
constexpr const char* kKeyBlanks = " \t\r\n";

fs::path Resolve(const fs::path& folder, const std::string& text) {
  fs::path path(text);
  if (path.is_relative()) path = folder / path;
  return path.lexically_normal();
}

bool IsKeyText(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// One key of [security]: a file or an environment variable, never an inline value. keyFile gets
// the key file's path (empty for a variable). Neither a path nor a variable name is ever shown
// when it may be the key itself, written in the wrong place.
std::string ReadKey(const TableReader& security, const fs::path& folder, const std::string& what, std::string& keyFile) {
  const std::string fileKey = what + "_file";
  const std::string envKey = what + "_env";
  const bool hasFile = security.Find(fileKey) != nullptr;
  const bool hasEnv = security.Find(envKey) != nullptr;
  keyFile.clear();
  if (hasFile && hasEnv) {
    security.Fail(security.LineOf(envKey), security.Qualified(envKey),
                  "give either " + fileKey + " or " + envKey + ", not both");
  }
  if (hasFile) {
    const std::string text = security.String(fileKey, true);
    if (text.empty()) security.Fail(security.LineOf(fileKey), security.Qualified(fileKey), "must not be empty");
    const fs::path path = Resolve(folder, text);
    const std::string shown = MayHoldKeyText(text) ? std::string("(a path like a key text, not shown)") : path.string();
    const std::string problem = InputFileProblem(path, shown);
    if (!problem.empty()) security.Fail(security.LineOf(fileKey), security.Qualified(fileKey), problem);
    keyFile = path.string();
    return ReadKeyFile(path, security.Qualified(fileKey), shown);
  }
  if (hasEnv) {
    const std::string variable = security.String(envKey, true);
    const std::string shown = PrintableName(variable);
    if (variable.empty()) security.Fail(security.LineOf(envKey), security.Qualified(envKey), "must not be empty");
    if (!std::getenv(variable.c_str())) {
      security.Fail(security.LineOf(envKey), security.Qualified(envKey),
                    "environment variable " + shown + " is not set");
    }
    std::string text = ZelvoTrim(std::getenv(variable.c_str()), kKeyBlanks);
    if (!IsKeyText(text)) {
      gadrotool::WipeText(text);
      security.Fail(security.LineOf(envKey), security.Qualified(envKey),
                    "environment variable " + shown + ": a key is 32 hexadecimal digits");
    }
    return text;
  }
  return "";
}

// A pass key whose every byte is 00 or FF makes the security setting lock the device for good.
bool LocksForGood(const std::string& passKey) {
  if (passKey.size() != 32) return false;
  for (std::size_t i = 0; i < passKey.size(); i += 2) {
    const std::string pair = passKey.substr(i, 2);
    if (pair != "00" && pair != "FF" && pair != "ff" && pair != "Ff" && pair != "fF") return false;
  }
  return true;
}

// A text the library copies into the programs (STAPL strings and comments, SVF comments).
void RequireCarriable(const TableReader& reader, const std::string& key, const std::string& qualified,
                      const std::string& text) {
  if (text.size() > kMaxCarriedText) {
    reader.Fail(reader.LineOf(key), qualified,
                "has " + std::to_string(text.size()) + " characters, more than the " +
                    std::to_string(kMaxCarriedText) + " of a text copied into the files (every SVF line has at "
                    "most 256 characters)");
  }
  const std::string problem = UncarriableText(text);
  if (!problem.empty()) {
    reader.Fail(reader.LineOf(key), qualified,
                "holds " + problem + "; the text is copied into STAPL strings and SVF comments, which carry "
                "printable ASCII characters other than the double quote");
  }
}

// The TCK frequency the programming files are written for: the SVF files set FREQUENCY 4E6 HZ and
// the STAPL programs declare TCK_FREQUENCY_MHZ = 4.
constexpr uint32_t kFilesTckFrequency = 4000000;

}  // namespace

std::string ExistingFile(const TableReader& reader, const fs::path& folder, const std::string& key) {
  const std::string text = reader.String(key, true);
  if (text.empty()) reader.Fail(reader.LineOf(key), reader.Qualified(key), "must not be empty");
  const fs::path path = Resolve(folder, text);
  const std::string problem = InputFileProblem(path, path.string());
  if (!problem.empty()) reader.Fail(reader.LineOf(key), reader.Qualified(key), problem);
  return path.string();
}

std::string ExistingFolder(const TableReader& reader, const fs::path& folder, const std::string& key) {
  const std::string path = Resolve(folder, reader.String(key, true)).string();
  std::error_code error;
  if (!fs::is_directory(path, error)) reader.Fail(reader.LineOf(key), reader.Qualified(key), "folder not found: " + path);
  return path;
}

toml::table ParseTomlFile(const std::string& name, const fs::path& file) {
  const std::string text = ReadBoundedFile(file, kMaxTomlFileBytes, name);
  const TomlBoundFault bound = FindTomlBoundFault(text);
  if (bound.line != 0) {
    throw JobError(gadrotool::ErrorRecord{"", "", name, static_cast<uint32_t>(bound.line),
                                          static_cast<uint32_t>(bound.column), "", "", bound.what});
  }
  try {
    return toml::parse(text, file.string());
  } catch (const toml::parse_error& error) {
    throw JobError(gadrotool::ErrorRecord{"", "", name, static_cast<uint32_t>(error.source().begin.line),
                                          static_cast<uint32_t>(error.source().begin.column), "", "",
                                          WithoutQuotedText(std::string(error.description()))});
  }
}

Design& Design::operator=(const Design& other) {
  if (this != &other) {
    gadrotool::WipeText(passKey);
    gadrotool::WipeText(aesKey);
  }
  device = other.device;
  designName = other.designName;
  usercode = other.usercode;
  tckFrequency = other.tckFrequency;
  sma = other.sma;
  coreFile = other.coreFile;
  encryptCore = other.encryptCore;
  fromMap = other.fromMap;
  fromPerFile = other.fromPerFile;
  encryptFrom = other.encryptFrom;
  nvm = other.nvm;
  lockBits = other.lockBits;
  securedDevice = other.securedDevice;
  securitySetting = other.securitySetting;
  permanentLock = other.permanentLock;
  passKey = other.passKey;
  aesKey = other.aesKey;
  passKeyFile = other.passKeyFile;
  aesKeyFile = other.aesKeyFile;
  die = other.die;
  return *this;
}

Design::~Design() {
  gadrotool::WipeText(passKey);
  gadrotool::WipeText(aesKey);
}

std::string ReadKeyFile(const fs::path& file, const std::string& keyName, const std::string& shownFile) {
  // The file's text and each line are wiped once read: they hold the key.
  struct Wiped {
    std::string text;
    ~Wiped() { gadrotool::WipeText(text); }
  } content{ReadBoundedFile(file, kMaxKeyFileBytes, shownFile, keyName)}, line, key;
  int number = 0;
  for (std::size_t from = 0; from < content.text.size();) {
    const std::size_t end = std::min(content.text.find('\n', from), content.text.size());
    gadrotool::WipeText(line.text);
    line.text.assign(content.text, from, end - from);
    from = end + 1;
    ++number;
    const std::size_t first = line.text.find_first_not_of(kKeyBlanks);
    if (first == std::string::npos || line.text[first] == '#') continue;
    const std::size_t last = line.text.find_last_not_of(kKeyBlanks);
    const auto fail = [&](const char* what) {
      throw JobError(gadrotool::ErrorRecord{"", "", shownFile, static_cast<uint32_t>(number), 0, keyName, "", what});
    };
    if (!key.text.empty()) fail("a key file holds one key only");
    key.text.assign(line.text, first, last + 1 - first);
    if (!IsKeyText(key.text)) fail("a key is 32 hexadecimal digits");
  }
  if (key.text.empty()) {
    throw JobError(gadrotool::ErrorRecord{"", "", shownFile, static_cast<uint32_t>(number), 0, keyName, "",
                                          "no key in the file"});
  }
  return key.text;
}

std::string OptionProblem(const std::string& option) {
  if (option == "SVF" || option == "VERIFICATION") return std::string();
  std::string upper = option;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string shown = "\"" + PrintableName(option) + "\"";
  if (upper == "SVF" || upper == "VERIFICATION") return shown + ": options are written in upper case (" + upper + ")";
  if (upper == "HIGH_SECURITY_FLOW" || upper == "CORE_INSTANTIATION" || upper == "SINGLE_KEY_ARM_DEVICE") {
    return shown + " is an option of the die, set by its settings file";
  }
  return shown + " is no option; a job may give SVF and VERIFICATION";
}

const std::set<std::string>& DesignKeys() {
  static const std::set<std::string> keys = {"device", "design", "core", "from", "nvm", "security", "variables"};
  return keys;
}

namespace {

// The dies of a bundle, as their settings files are named.
std::vector<std::string> BundleDieNames(const std::string& bundle) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(bundle) / "dies", error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".settings") names.push_back(it->path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The design against its die: the family, the lock bits and, as the library reads them, the
// device data. The die's host configuration is loaded for it.
void CheckAgainstDie(const TableReader& tables, Design& job) {
  job.die = ReadDieData(job.device);
  const TableReader device = *tables.Nested("device");
  if (!job.die.family.empty() && job.device.family != job.die.family) {
    device.Fail(device.LineOf("family"), device.Qualified("family"),
                "the die " + job.device.die + " is of the family " + job.die.family + ", not " +
                    PrintableName(job.device.family) + gadrotool::DidYouMean(job.device.family, {job.die.family}));
  }
  // A package the die does not come in would pass the file's own package check on any device.
  const std::vector<std::string>& packages = job.die.packages;
  const std::string& package = job.device.package;
  if (!packages.empty() && std::find(packages.begin(), packages.end(), package) == packages.end()) {
    std::string list;
    for (const std::string& name : packages) list += (list.empty() ? "" : ", ") + name;
    device.Fail(device.LineOf("package"), device.Qualified("package"),
                "the die " + job.device.die + " comes in the packages " + list + ", not " + PrintableName(package) +
                    gadrotool::DidYouMean(package, packages));
  }
  // An unknown package would be programmed as package type 0.
  if (GadroDeviceInfo::GetK5ExtPackageEnum(package) == 0) {
    device.Fail(device.LineOf("package"), device.Qualified("package"), "unknown package " + PrintableName(package));
  }
  const long lockBits = job.die.Count(gadroKey::kULockBits);
  if (lockBits > 0 && lockBits < 32 && (job.lockBits >> lockBits) != 0) {
    const TableReader security = *tables.Nested("security");
    char value[16];
    std::snprintf(value, sizeof value, "0x%X", static_cast<unsigned>(job.lockBits));
    security.Fail(security.LineOf("lock_bits"), security.Qualified("lock_bits"),
                  std::string(value) + " sets bits above the " + std::to_string(lockBits) + " lock bits of " +
                      job.device.die + " (ULockBits), which no file could program");
  }
}

// The host variables that carry what the job sets and checks itself: a [variables] entry of one
// of them would program another package, die or family than the one checked (a PACKAGE of
// "BOGUS" gives package type 0).
void RejectCheckedVariable(const TableReader& tables, const TableReader& variables, const std::string& name) {
  static const std::map<std::string, std::pair<const char*, const char*>> kChecked = {
      {"PACKAGE", {"device", "package"}},      {"DIE", {"device", "die"}},
      {"DIE_EXT", {"device", "die"}},          {"DIE_INT", {"device", "die"}},
      {"DEVICE_DATA_FILE", {"device", "die"}}, {"GEOMETRY_FILE", {"device", "die"}},
      {"FAM", {"device", "family"}},           {"FAM_MKT", {"device", "family"}},
      {"ZELVO_SW_ROOTDIR", {"", "bundle"}},    {"OPTIONS", {"", "options"}},
  };
  const auto checked = kChecked.find(name);
  if (checked == kChecked.end()) return;
  const auto [table, key] = checked->second;
  std::string place;
  if (*table == '\0') {
    place = std::string("the top-level key ") + key + (tables.Find(key) ? " (line " + std::to_string(tables.LineOf(key)) + ")" : "");
  } else {
    const TableReader owner = *tables.Nested(table);
    place = owner.Qualified(key) + " (line " + std::to_string(owner.LineOf(key)) + ")";
  }
  variables.Fail(variables.LineOf(name), variables.Qualified(name),
                 "the job sets " + name + " from " + place + " and checks it against the die; a variable cannot "
                 "override it");
}

}  // namespace

Design ReadDesign(const TableReader& tables, const fs::path& folder, const std::string& bundle) {
  Design job;
  job.device.bundle = bundle;

  // Device.
  const std::optional<TableReader> device = tables.Nested("device");
  if (!device) tables.FailAtTable(tables.Qualified("device"), "missing (a table with family, die and package is required)");
  {
    const TableReader& reader = *device;
    reader.RejectUnknown({"family", "die", "package"});
    job.device.family = reader.String("family", true);
    job.device.die = reader.String("die", true);
    job.device.package = reader.String("package", true);
    if (job.device.die.empty()) reader.Fail(reader.LineOf("die"), reader.Qualified("die"), "must not be empty");
    const fs::path settings = fs::path(bundle) / "dies" / (job.device.die + ".settings");
    std::error_code error;
    if (!fs::is_regular_file(settings, error)) {
      reader.Fail(reader.LineOf("die"), reader.Qualified("die"),
                  "no settings file for this die: " + settings.string() +
                      gadrotool::DidYouMean(job.device.die, BundleDieNames(bundle)) + " ('gadro list --bundle " +
                      bundle + "' lists the dies)");
    }
    RequireCarriable(reader, "package", reader.Qualified("package"), job.device.package);
  }

  // Design.
  if (const std::optional<TableReader> reader = tables.Nested("design")) {
    reader->RejectUnknown({"name", "usercode", "tck_frequency", "sma"});
    job.designName = reader->String("name", false);
    RequireCarriable(*reader, "name", reader->Qualified("name"), job.designName);
    job.usercode = reader->String("usercode", false);
    for (char c : job.usercode) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) || job.usercode.size() > 8) {
        reader->Fail(reader->LineOf("usercode"), reader->Qualified("usercode"), "must be up to 8 hexadecimal digits");
      }
    }
    job.tckFrequency = static_cast<uint32_t>(reader->Integer("tck_frequency", 0, 0, UINT32_MAX));
    if (job.tckFrequency != 0 && job.tckFrequency != kFilesTckFrequency) {
      reader->Fail(reader->LineOf("tck_frequency"), reader->Qualified("tck_frequency"),
                   "the programming files run TCK at 4 MHz (SVF FREQUENCY 4E6 HZ, STAPL TCK_FREQUENCY_MHZ = 4), "
                   "not at " + std::to_string(job.tckFrequency) + " Hz: give 4000000 or leave the key out");
    }
    job.sma = reader->Bool("sma", false);
  }

  // Core data.
  if (const std::optional<TableReader> reader = tables.Nested("core")) {
    reader->RejectUnknown({"file", "encrypt"});
    job.coreFile = ExistingFile(*reader, folder, "file");
    job.encryptCore = reader->Bool("encrypt", false);
  }

  // FROM map.
  if (const std::optional<TableReader> reader = tables.Nested("from")) {
    reader->RejectUnknown({"map", "pages_per_file", "encrypt"});
    job.fromMap = ExistingFile(*reader, folder, "map");
    // A zero would place no page in any file.
    job.fromPerFile = static_cast<unsigned>(reader->Integer("pages_per_file", 1, 1, 1000000));
    job.encryptFrom = reader->Bool("encrypt", false);
  }

  // NVM instances.
  const std::vector<TableReader> nvmTables = tables.Array("nvm");
  for (std::size_t i = 0; i < nvmTables.size(); ++i) {
    const TableReader& reader = nvmTables[i];
    reader.RejectUnknown({"file", "instance", "module", "encrypt"});
    NvmInstance instance;
    instance.file = ExistingFile(reader, folder, "file");
    instance.instance = reader.String("instance", true);
    RequireCarriable(reader, "instance", reader.Qualified("instance"), instance.instance);
    instance.module = static_cast<int>(reader.Integer("module", 0, 0, 3));
    // The programs name each module's data after its number; two instances cannot share one.
    for (std::size_t k = 0; k < job.nvm.size(); ++k) {
      if (job.nvm[k].module == instance.module) {
        reader.Fail(reader.LineOf("module"), reader.Qualified("module"),
                    "module " + std::to_string(instance.module) + " is already programmed by nvm[" + std::to_string(k) +
                        "]");
      }
    }
    instance.encrypt = reader.Bool("encrypt", false);
    job.nvm.push_back(instance);
  }

  // Security.
  if (const std::optional<TableReader> reader = tables.Nested("security")) {
    reader->RejectUnknown({"lock_bits", "secured_device", "security_setting", "permanent_lock", "pass_key_file",
                           "pass_key_env", "aes_key_file", "aes_key_env"});
    job.lockBits = static_cast<uint32_t>(reader->Integer("lock_bits", 0, 0, UINT32_MAX));
    job.securedDevice = reader->Bool("secured_device", false);
    job.securitySetting = reader->Bool("security_setting", false);
    job.permanentLock = reader->Bool("permanent_lock", false);
    job.passKey = ReadKey(*reader, folder, "pass_key", job.passKeyFile);
    job.aesKey = ReadKey(*reader, folder, "aes_key", job.aesKeyFile);
    if (job.securitySetting && job.passKey.empty()) {
      reader->FailAtTable(reader->Qualified("security_setting"), "the security setting needs a pass key");
    }
    // The security setting locks the device for good with such a key: never without being asked to.
    const bool locksForGood = job.securitySetting && LocksForGood(job.passKey);
    const std::string passKeyKey = reader->Find("pass_key_file") ? "pass_key_file" : "pass_key_env";
    if (locksForGood && !job.permanentLock) {
      reader->Fail(reader->LineOf(passKeyKey), reader->Qualified(passKeyKey),
                   "a pass key of only 00 and FF bytes makes the security setting lock the device for good "
                   "(PERMLOCK: it can never be unlocked); give security.permanent_lock = true to ask for that");
    }
    if (job.permanentLock && !locksForGood) {
      reader->Fail(reader->LineOf("permanent_lock"), reader->Qualified("permanent_lock"),
                   job.securitySetting ? "the pass key does not lock the device for good: a permanent lock takes "
                                         "the security setting with a pass key of only 00 and FF bytes"
                                       : "a permanent lock is made by the security setting (security_setting = true) "
                                         "with a pass key of only 00 and FF bytes");
    }
  }

  // Host variables.
  if (const std::optional<TableReader> variables = tables.Nested("variables")) {
    const toml::table& table = *tables.Table("variables");
    for (auto&& [key, node] : table) {
      const std::string name(key.str());
      if (!node.is_string()) {
        variables->Fail(node.source().begin.line, variables->Qualified(PrintableName(name)), "must be a string");
      }
      // Variables reach the programs' notes and comments (the speed grade, the device name, ...).
      RequireCarriable(*variables, name, variables->Qualified(PrintableName(name)), *node.value<std::string>());
      RejectCheckedVariable(tables, *variables, name);
      job.device.variables.emplace_back(name, *node.value<std::string>());
    }
  }

  CheckAgainstDie(tables, job);
  return job;
}

Job ReadJobFile(const std::string& path) {
  const fs::path file = fs::absolute(path).lexically_normal();
  // Anything else that is not a regular file is refused when it is read.
  struct stat info;
  const int missing = ::stat(file.c_str(), &info) == 0 ? 0 : errno;
  if (missing == ENOENT || missing == ENOTDIR) {
    throw JobError(gadrotool::ErrorRecord{"", "", path, 0, 0, "", "", "job file not found (" + std::string(std::strerror(missing)) + ")"});
  }
  return ReadJob(path, ParseTomlFile(path, file));
}

Job ReadJob(const std::string& path, const toml::table& root) {
  Job job;
  job.jobFile = fs::absolute(path).lexically_normal();
  const std::string name = path;
  const fs::path folder = job.jobFile.parent_path();
  const TableReader top(name, root, "");
  std::set<std::string> known = DesignKeys();
  known.insert({"bundle", "output", "options"});
  top.RejectUnknown(known);

  // Without a bundle key, the bundle installed with the command serves. A job that does not even
  // name its device is told that first.
  const fs::path installed = gadrotool::InstalledBundle();
  std::error_code noBundle;
  if (!top.Find("bundle") && top.Find("device") && !fs::is_directory(installed / "dies", noBundle)) {
    top.FailAtTable("bundle", "missing, and no device data bundle is installed at " + installed.string());
  }
  const std::string bundle = top.Find("bundle") ? ExistingFolder(top, folder, "bundle") : installed.string();
  static_cast<Design&>(job) = ReadDesign(top, folder, bundle);

  // Output file and options.
  job.output = Resolve(folder, top.String("output", true)).string();
  if (job.output.empty() || fs::path(job.output).filename().empty()) {
    top.Fail(top.LineOf("output"), "output", "must name a file");
  }
  job.outputWhere = name + ":" + std::to_string(top.LineOf("output")) + ": output";
  if (const toml::node* options = top.Find("options")) {
    if (!options->is_array()) top.Fail(options->source().begin.line, "options", "must be an array of strings");
    for (auto&& item : *options->as_array()) {
      if (!item.is_string()) top.Fail(item.source().begin.line, "options", "must be an array of strings");
      const std::string problem = OptionProblem(*item.value<std::string>());
      if (!problem.empty()) top.Fail(item.source().begin.line, "options", problem);
      job.options.push_back(*item.value<std::string>());
    }
  }
  return job;
}

void LoadDeviceConfiguration(const DeviceSpec& device) {
  DefResetAll();
  const std::string settings = device.bundle + "/dies/" + device.die + ".settings";
  std::string error;
  if (!DefLoadSettingsFile(settings, error)) throw JobError(error);
  DefSetVariable("ZELVO_SW_ROOTDIR", device.bundle);
  DefSetVariable("PACKAGE", device.package);
  for (const auto& [name, value] : device.variables) DefSetVariable(name, value);
}

void LoadHostConfiguration(const Job& job) {
  LoadDeviceConfiguration(job.device);
  for (const std::string& option : job.options) DefSetOption(option, true);
}

GadroParameterData MakeParameterData(const Job& job, const std::string& programName,
                                     const std::string& programVersion) {
  GadroParameterData data;
  GadroDeviceInfo& info = data.m_deviceInfo;
  info.m_programName = programName;
  info.m_programVersion = programVersion;
  info.m_inFamilyName = job.device.family;
  info.m_inDeviceName = job.device.die;
  info.m_inPackageName = job.device.package;
  info.m_designName = job.designName;
  info.m_usercode = job.usercode;
  info.m_tckFrequency = job.tckFrequency;
  data.m_lockId = job.lockBits;
  data.m_passCode = job.passKey;
  data.m_outputFileName = job.output;
  data.m_reserved = 0;
  data.m_smaSupport = job.sma;
  data.m_aesCode = job.aesKey;
  data.m_programSecuredDev = job.securedDevice;
  data.m_programSecuritySetting = job.securitySetting;
  data.m_coreFeature = GadroFeatureFpga(job.encryptCore, job.coreFile);
  data.m_fromFeature = GadroFeatureFrom(job.encryptFrom, job.fromMap, job.fromPerFile);
  for (const NvmInstance& nvm : job.nvm) {
    data.m_nvmFeatures.emplace_back(nvm.encrypt, nvm.file, nvm.instance, nvm.module);
  }
  return data;
}

}  // namespace gadrojob
