// gadro chain CHAIN.toml: writes one STAPL file for a JTAG chain, acting as the chain builder.
// Each device's design is read like a job file's (JobFile.h); the library is reached only through
// the exported facade and the host layer.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "InputFiles.h"
#include "JobFile.h"
#include "Json.h"
#include "RunReport.h"
#include "RunInputs.h"
#include "StagedOutput.h"
#include "TextRules.h"
#include "gadro/GadroCbeInterface.h"
#include "host/DefConfig.h"
#include "host/VeskNvm.h"

namespace fs = std::filesystem;
using gadrojob::JobError;
using gadrojob::TableReader;

namespace {

// A fault of the chain file (exit status 2) or of the writing (exit status 1).
struct ChainError {
  std::string message;
  int status;
};

// The seven flags a device (and, combined, the chain) carries, with their chain file keys.
enum Flag { kSecHeader, kCore, kFrom, kEncryptCore, kEncryptFrom, kDmk, kPassCode, kFlagCount };
const struct {
  const char* key;
  const char* deviceName;
  const char* chainName;
} kFlags[kFlagCount] = {
    {"write_sec_header", "bCbeWriteSecHeader", "bCbeChainHasSecHeaderData"},
    {"write_core", "bCbeWriteCore", "bCbeChainHasCoreData"},
    {"write_from", "bCbeWriteFrom", "bCbeChainHasFromData"},
    {"encrypt_core", "bCbeEncryptCore", "bCbeChainHasEncryptCore"},
    {"encrypt_from", "bCbeEncryptFrom", "bCbeChainHasEncryptFrom"},
    {"write_dmk", "bCbeWriteDMK", "bCbeChainHasWriteDMK"},
    {"write_pass_code", "bCbeWritePassCode", "bCbeChainHasPassCode"},
};

// Bits appended least significant first; written as one hexadecimal number, most significant first.
class BitText {
 public:
  void Append(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) m_bits.push_back(((value >> i) & 1u) != 0);
  }
  int Size() const { return static_cast<int>(m_bits.size()); }
  std::string Hex() const {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int digit = (Size() + 3) / 4 - 1; digit >= 0; --digit) {
      unsigned value = 0;
      for (int bit = 3; bit >= 0; --bit) {
        const int at = digit * 4 + bit;
        value = value * 2 + (at < Size() && m_bits[at] ? 1u : 0u);
      }
      text += kDigits[value];
    }
    return text;
  }

 private:
  std::vector<bool> m_bits;
};

// Every device of these families: 8-bit instruction register, 1-bit bypass register.
constexpr int kIrLength = 8;

// One NVM module's plain streams, kept alive until the chain file is written.
struct NvmStreams {
  std::string addr, parSize, protect, data;
  int addrBits = 0, parSizeBits = 0, protectBits = 0, dataBits = 0;
  int partitions = 0;
};

struct FromRegion {
  std::string name;
  int startPage, startWord, endPage, endWord;
  std::string value;  // hexadecimal digits, most significant first; empty: the programmer sets it
};

struct NvmModule {
  std::string name;
  int module = 0;
  std::unique_ptr<NvmStreams> streams;  // by pointer: the facade keeps pointers to the texts
};

// One device of the chain, read and checked completely before the library runs.
struct ChainDevice {
  std::string label;  // "device N (target ID T)" for messages
  int targetId = 0;
  gadrojob::Design design;
  GadroDeviceInfo info;  // the facade keeps a pointer to it
  bool flags[kFlagCount] = {};
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<NvmModule> nvm;
  std::vector<FromRegion> regions;
  std::string jobFile;       // the job file holding the design, or empty for an inline design
  std::string templateFile;  // the chain-capable template given, or the bundle's chain template
  std::string dieWhere;      // "file:line: device.die", for faults the library finds later
  ParameterMap* store = nullptr;
};

// The plain NVM streams of one data file, in the layout the device templates declare.
std::unique_ptr<NvmStreams> ReadNvmStreams(const gadrojob::NvmInstance& nvm, const TableReader& where) {
  VeskNvmDataHandler reader;
  if (!reader.ReadNvmDataFile(nvm.file.c_str())) {
    where.Fail(where.LineOf("file"), where.Qualified("file"), reader.GetLastError());
  }
  BitText addr, parSize, protect, data;
  const int count = reader.GetNumOfNvmPartition();
  const uint32_t moduleBits = (static_cast<uint32_t>(nvm.module) & 3u) << 20;
  for (int j = 0; j < count; ++j) {
    const VeskNvmPartitionInfo* partition = reader.GetNvmPartitionInfo(j);
    if (partition == nullptr) continue;
    addr.Append(moduleBits | static_cast<uint32_t>(partition->m_address), 22);
    if (j == count - 1) addr.Append(0, 4);
    const int padded = (partition->m_size + 127) / 128 * 128;
    parSize.Append(static_cast<uint32_t>(padded / 4), 32);
    protect.Append(partition->m_protect1 != 0, 1);
    protect.Append(partition->m_protect2 != 0, 1);
    protect.Append(partition->m_protect3 != 0, 1);
    for (int b = 0; b < padded; ++b) data.Append(b < partition->m_size ? partition->m_data[b] : 0, 8);
  }
  auto streams = std::make_unique<NvmStreams>();
  streams->addr = addr.Hex();
  streams->parSize = parSize.Hex();
  streams->protect = protect.Hex();
  streams->data = data.Hex();
  streams->addrBits = addr.Size();
  streams->parSizeBits = parSize.Size();
  streams->protectBits = protect.Size();
  streams->dataBits = data.Size();
  streams->partitions = count;
  return streams;
}

// The design checksum the user row carries: the array bits, from the last one to the first, as the
// remainder of their division by x^16 + x^12 + x^5 + 1 (no initial value, no final XOR), as the
// single-device run computes it. arrayHex is the array data as written, most significant digit first.
std::string DesignChecksum(const std::string& arrayHex) {
  unsigned reg = 0;
  for (const char digit : arrayHex) {
    const unsigned value = std::isdigit(static_cast<unsigned char>(digit)) ? static_cast<unsigned>(digit - '0')
                                                                           : static_cast<unsigned>(digit - 'A' + 10);
    for (int bit = 3; bit >= 0; --bit) {
      reg = (reg << 1) | ((value >> bit) & 1u);
      if ((reg & 0x10000u) != 0) reg ^= 0x11021u;
    }
  }
  char text[8];
  std::snprintf(text, sizeof text, "%04X", reg);
  return text;
}

// The array rows and the lock row of a core data file, as the single-device run prepares them: the
// rows last token first and each from its last character, the lock row (the first token) likewise.
// The file is checked as the library checks it: the characters 0 and 1 only, and the die's rows
// (the chain hands over plain rows only).
void AddCoreData(ChainDevice& device, const TableReader& core) {
  const std::string& file = device.design.coreFile;
  const gadrojob::DieData& die = device.design.die;
  const auto fail = [&](const std::string& what) {
    core.Fail(core.LineOf("file"), core.Qualified("file"), file + what);
  };
  // The die fixes how much core data it takes, as the library reads them (the lock row and the
  // array rows, each bit followed by at most as many blanks): a larger file is refused by its size
  // before it is read.
  const long dieRows = die.Count("NumberOfMapRows");
  const long widestRow = std::max(die.Count("RowBits"), die.Count("EncRowBits"));
  const std::size_t largest = dieRows > 0 && widestRow > 0
                                  ? 2 * static_cast<std::size_t>(dieRows + 1) * static_cast<std::size_t>(widestRow)
                                  : gadrojob::kMaxCoreBytesWithoutDieRows;
  std::istringstream in;
  try {
    in.str(gadrojob::ReadBoundedFile(file, largest, file));
  } catch (const JobError& error) {
    core.Fail(core.LineOf("file"), core.Qualified("file"), error.what());
  }
  struct Token {
    std::string text;
    std::size_t line;
  };
  std::vector<Token> tokens;
  std::size_t line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      fail(":1:1: starts with a UTF-8 byte-order mark; a core data file holds only the characters 0 and 1, blanks "
           "and line ends");
    }
    std::size_t at = 0;
    while (at < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c == ' ' || (c >= '\t' && c <= '\r')) {
        ++at;
        continue;
      }
      const std::size_t start = at;
      while (at < text.size() && (text[at] == '0' || text[at] == '1')) ++at;
      if (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) {
        const unsigned char bad = static_cast<unsigned char>(text[at]);
        char what[48];
        if (bad > ' ' && bad < 0x7F) {
          std::snprintf(what, sizeof what, "character '%c'", bad);
        } else {
          std::snprintf(what, sizeof what, "character code 0x%02X", bad);
        }
        fail(":" + std::to_string(line) + ":" + std::to_string(at + 1) + ": " + what +
             "; a core data file holds only the characters 0 and 1, blanks and line ends");
      }
      tokens.push_back({text.substr(start, at - start), line});
    }
  }
  if (tokens.size() < 2) fail(": a core data file holds a lock row and at least one array row");
  const std::size_t width = tokens.front().text.size();
  const std::size_t rowBits = static_cast<std::size_t>(die.Count("RowBits"));
  if (rowBits > 0 && width != rowBits) {
    fail(":" + std::to_string(tokens.front().line) + ": the lock row has " + std::to_string(width) +
         " bits; the plain rows of " + device.design.device.die + " have " + std::to_string(rowBits) +
         " (RowBits)");
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].text.size() != width) {
      fail(":" + std::to_string(tokens[i].line) + ": row " + std::to_string(i) + " has " +
           std::to_string(tokens[i].text.size()) + " bits, the lock row " + std::to_string(width));
    }
  }
  const std::size_t rows = static_cast<std::size_t>(die.Count("NumberOfMapRows"));
  if (rows > 0 && tokens.size() - 1 != rows) {
    fail(": holds " + std::to_string(tokens.size() - 1) + " array rows after the lock row; " +
         device.design.device.die + " has " + std::to_string(rows) + " (NumberOfMapRows)");
  }
  BitText array, lock;
  for (std::size_t i = tokens.size() - 1; i >= 1; --i) {
    for (auto c = tokens[i].text.rbegin(); c != tokens[i].text.rend(); ++c) array.Append(*c == '1', 1);
  }
  for (auto c = tokens.front().text.rbegin(); c != tokens.front().text.rend(); ++c) lock.Append(*c == '1', 1);
  device.values.emplace_back("rlockPattern", lock.Hex());
  device.values.emplace_back("rlockLength", std::to_string(lock.Size()));
  device.values.emplace_back("DataSize", std::to_string(array.Size()));
  device.values.emplace_back("Data", array.Hex());
  device.values.emplace_back("hexChecksum", DesignChecksum(array.Hex()));
}

std::string Trimmed(const std::string& text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), space);
  auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  return first < last ? std::string(first, last) : std::string();
}

// The pages the regions occupy ("ChainFromMask") and, per page, the statements that copy the region
// variables into the page buffer ("ChainFromPage<k>Fill"): the opposite direction of the library's
// page translations, with the same bit layout (region bits high to low over words high to low).
void AddFromRegionFill(ChainDevice& device) {
  const std::string suffix = "_DEV" + std::to_string(device.targetId);
  unsigned mask = 0;
  std::string fill[8];
  for (const FromRegion& region : device.regions) {
    const int high = region.startPage * 16 + region.startWord;
    const int low = region.endPage * 16 + region.endWord;
    int bit = (high - low + 1) * 8 - 1;
    const std::string name = Trimmed(region.name) + suffix;
    for (int at = high; at >= low; --at, bit -= 8) {
      const int page = at / 16;
      const int word = at % 16;
      mask |= 1u << page;
      fill[page] += "Buff128" + suffix + "[" + std::to_string(word * 8 + 7) + ".." + std::to_string(word * 8) +
                    "] = " + name + "[" + std::to_string(bit) + ".." + std::to_string(bit - 7) + "];\n";
    }
  }
  char maskText[3];
  std::snprintf(maskText, sizeof maskText, "%02X", mask);
  device.values.emplace_back("ChainFromMask", maskText);
  for (int page = 0; page < 8; ++page) {
    device.values.emplace_back("ChainFromPage" + std::to_string(page) + "Fill", fill[page]);
  }
}

// A region is declared in the chain program under its name with the device's suffix: the name must
// be a STAPL name there, once in the device, and its words must belong to no other region.
void CheckFromRegion(const ChainDevice& device, const FromRegion& region, const TableReader& where) {
  const std::string name = Trimmed(region.name) + "_DEV" + std::to_string(device.targetId);
  const std::string problem = gadrojob::StaplNameProblem(name);
  if (!problem.empty()) {
    where.Fail(where.LineOf("name"), where.Qualified("name"),
               "the region is declared as " + name + " in the chain program: " + problem);
  }
  const std::string key = gadrojob::StaplNameKey(name);
  if (key == gadrojob::StaplNameKey("Buff128_DEV" + std::to_string(device.targetId))) {
    where.Fail(where.LineOf("name"), where.Qualified("name"), "the name of the device's FROM page buffer");
  }
  const int high = region.startPage * 16 + region.startWord;
  const int low = region.endPage * 16 + region.endWord;
  if (high < low) {
    where.Fail(where.LineOf("end_page"), where.Qualified("end_page"),
               "the region ends (page " + std::to_string(region.endPage) + " word " + std::to_string(region.endWord) +
                   ") above its start; a region runs from its start down to its end");
  }
  for (std::size_t k = 0; k < device.regions.size(); ++k) {
    const FromRegion& earlier = device.regions[k];
    if (gadrojob::StaplNameKey(Trimmed(earlier.name) + "_DEV" + std::to_string(device.targetId)) == key) {
      where.Fail(where.LineOf("name"), where.Qualified("name"),
                 "from_region[" + std::to_string(k) + "] has the same name (STAPL names do not differ by letter case)");
    }
    const int earlierHigh = earlier.startPage * 16 + earlier.startWord;
    const int earlierLow = earlier.endPage * 16 + earlier.endWord;
    if (low <= earlierHigh && earlierLow <= high) {
      where.Fail(where.LineOf("name"), where.Qualified("name"),
                 "the region overlaps from_region[" + std::to_string(k) + "] (" + Trimmed(earlier.name) + ")");
    }
  }
}

// What the design asks to be programmed; explicit flags of the chain file override it.
void DefaultFlags(ChainDevice& device) {
  const gadrojob::Design& design = device.design;
  device.flags[kSecHeader] = design.securitySetting;
  device.flags[kCore] = !design.coreFile.empty();
  device.flags[kFrom] = !design.fromMap.empty() || !device.regions.empty();
  device.flags[kEncryptCore] = design.encryptCore && design.EncryptionApplies();
  device.flags[kEncryptFrom] = design.encryptFrom && design.EncryptionApplies();
  device.flags[kDmk] = !design.aesKey.empty();
  device.flags[kPassCode] = !design.passKey.empty();
}

// A region's optional value: hexadecimal digits for all its bits, most significant first.
std::string RegionValue(const FromRegion& region, const TableReader& where) {
  if (!where.Find("value")) return "";
  std::string text = where.String("value", true);
  const std::size_t bits =
      static_cast<std::size_t>((region.startPage * 16 + region.startWord) - (region.endPage * 16 + region.endWord) + 1) * 8;
  if (text.size() != bits / 4 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    where.Fail(where.LineOf("value"), where.Qualified("value"),
               "must be " + std::to_string(bits / 4) + " hexadecimal digits, the region's " + std::to_string(bits) +
                   " bits");
  }
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The FROM content a chain programs is its regions: a device whose FROM is to be programmed plain
// (it names a FROM map, or sets write_from) without any would get a FROM program of nothing.
void RefuseFromWithoutRegions(const ChainDevice& device, const TableReader& entry, const TableReader& tables) {
  if (!device.flags[kFrom] || device.flags[kEncryptFrom] || !device.regions.empty()) return;
  const std::string why = "a chain programs the FROM regions of from_region only, and this device gives none";
  if (entry.Find("write_from")) entry.Fail(entry.LineOf("write_from"), "write_from", why);
  const std::optional<TableReader> from = tables.Nested("from");
  from->Fail(from->LineOf("map"), from->Qualified("map"), why + " (the FROM map's images are not programmed)");
}

// Each region's declaration ends with "ChainRegionInit_<region>_DEV<id>": its value, or nothing,
// which leaves the region variable for the programmer to set before it runs PROGRAM_FROM.
void AddFromRegionValues(ChainDevice& device) {
  for (const FromRegion& region : device.regions) {
    device.values.emplace_back("ChainRegionInit_" + Trimmed(region.name) + "_DEV" + std::to_string(device.targetId),
                               region.value.empty() ? std::string() : " = $" + region.value);
  }
}

// The chain template of the device's bundle, for a device that names none: a die's own template
// writes a single-device program, whose blocks would stand in the chain file once per device.
std::string BundleChainTemplate(const ChainDevice& device, const TableReader& entry) {
  const fs::path file = (fs::path(device.design.device.bundle) / "templates" / "chain.xml").lexically_normal();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    entry.Fail(entry.LineOf("template"), "template", "missing, and the bundle holds no chain template " + file.string());
  }
  return file.string();
}

// Reads one [[device]] table. Its keys are named relative to the device; the caller adds the label.
void ReadDevice(const TableReader& entry, const fs::path& folder, const std::optional<std::string>& bundle,
                std::vector<ChainDevice>& devices, std::size_t index) {
  ChainDevice& device = devices[index];
  device.targetId = static_cast<int>(entry.Integer("target_id", 1, 1 << 20));
  device.label += " (target ID " + std::to_string(device.targetId) + ")";
  for (std::size_t k = 0; k < index; ++k) {
    if (devices[k].targetId == device.targetId) {
      entry.Fail(entry.LineOf("target_id"), "target_id", "already used by device " + std::to_string(k + 1));
    }
  }

  std::set<std::string> known = gadrojob::DesignKeys();
  known.insert({"target_id", "job", "template", "values", "from_region"});
  for (const auto& flag : kFlags) known.insert(flag.key);
  entry.RejectUnknown(known);

  // The design: a job file, or the job file's tables inline.
  std::optional<toml::table> jobRoot;
  std::optional<TableReader> jobTables;
  if (entry.Find("job")) {
    for (const std::string& key : gadrojob::DesignKeys()) {
      if (entry.Find(key)) entry.Fail(entry.LineOf(key), key, "give either job or the design tables, not both");
    }
    const std::string jobFile = gadrojob::ExistingFile(entry, folder, "job");
    device.jobFile = jobFile;
    jobRoot = gadrojob::ParseTomlFile(jobFile, jobFile);
    device.design = gadrojob::ReadJob(jobFile, *jobRoot);  // the job's output and options are not used
    jobTables.emplace(jobFile, *jobRoot, "");
  } else {
    if (!entry.Find("device")) {
      entry.FailAtTable("device", "missing (a job file or the design tables with [device.device] are required)");
    }
    if (!bundle) entry.FailAtTable("device", "an inline design needs the chain file's bundle");
    device.design = gadrojob::ReadDesign(entry, folder, *bundle);
  }
  const TableReader& tables = jobTables ? *jobTables : entry;
  device.dieWhere =
      tables.FileName() + ":" + std::to_string(tables.Nested("device")->LineOf("die")) + ": device.die";

  const gadrojob::Design& design = device.design;
  device.info.m_inFamilyName = design.device.family;
  device.info.m_inDeviceName = design.device.die;
  device.info.m_inPackageName = design.device.package;
  device.info.m_designName = design.designName;
  device.info.m_usercode = design.usercode;
  device.info.m_tckFrequency = design.tckFrequency;

  const std::vector<TableReader> nvmTables = tables.Array("nvm");
  for (std::size_t i = 0; i < design.nvm.size(); ++i) {
    const gadrojob::NvmInstance& nvm = design.nvm[i];
    // Only plain NVM streams can be handed to the chain; never write plain what was meant encrypted.
    if (nvm.encrypt && design.EncryptionApplies()) {
      nvmTables[i].Fail(nvmTables[i].LineOf("encrypt"), nvmTables[i].Qualified("encrypt"),
                        "encrypted NVM data cannot be written into a chain file");
    }
    device.nvm.push_back({nvm.instance, nvm.module, ReadNvmStreams(nvm, nvmTables[i])});
  }

  for (const TableReader& region : entry.Array("from_region")) {
    region.RejectUnknown({"name", "start_page", "start_word", "end_page", "end_word", "value"});
    FromRegion info;
    info.name = region.String("name", true);
    if (info.name.find_first_not_of(" \t") == std::string::npos) {
      region.Fail(region.LineOf("name"), region.Qualified("name"), "must not be empty");
    }
    info.startPage = static_cast<int>(region.Integer("start_page", 0, 7));
    info.startWord = static_cast<int>(region.Integer("start_word", 0, 15));
    info.endPage = static_cast<int>(region.Integer("end_page", 0, 7));
    info.endWord = static_cast<int>(region.Integer("end_word", 0, 15));
    CheckFromRegion(device, info, region);
    info.value = RegionValue(info, region);
    device.regions.push_back(info);
  }

  DefaultFlags(device);
  for (int f = 0; f < kFlagCount; ++f) {
    if (const std::optional<bool> set = entry.OptionalBool(kFlags[f].key)) device.flags[f] = *set;
  }

  // Plain array data only: the chain command does not encrypt, and never writes plain what was meant
  // encrypted (the template then stops such a device with a failure).
  if (device.flags[kCore] && !device.flags[kEncryptCore] && !design.coreFile.empty()) {
    AddCoreData(device, *tables.Nested("core"));
  } else {
    device.values.emplace_back("hexChecksum", "0000");  // the checksum of no array data
  }
  RefuseFromWithoutRegions(device, entry, tables);
  AddFromRegionFill(device);
  AddFromRegionValues(device);

  // The boundary-scan setting the chain conditions read from the store; "values" may override it.
  for (const auto& [name, value] : design.device.variables) {
    if (name == "PRG_BSR_SET_IO") device.values.emplace_back("DefVarPRG_BSR_SET_IO", value);
  }
  if (const std::optional<TableReader> values = entry.Nested("values")) {
    for (auto&& [key, node] : *entry.Table("values")) {
      const std::string name(key.str());
      device.values.emplace_back(name, values->String(name, true));
    }
  }
  device.templateFile =
      entry.Find("template") ? gadrojob::ExistingFile(entry, folder, "template") : BundleChainTemplate(device, entry);
}

// The configuration of one device: its die's settings, bundle, package and variables.
void LoadDevice(const ChainDevice& device) {
  try {
    gadrojob::LoadDeviceConfiguration(device.design.device);
  } catch (const JobError& error) {
    throw ChainError{device.label + ": " + error.what(), 2};
  }
}

std::string DateText() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<std::time_t>(std::atoll(epoch));
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%4d/%02d/%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return text;
}

// Reads the whole chain file; every device is checked before anything is written.
std::unique_ptr<std::vector<ChainDevice>> ReadChainFile(const std::string& chainPath, const std::string& outputOverride,
                                       std::string& output) {
  const fs::path folder = fs::absolute(chainPath).parent_path();
  std::unique_ptr<std::vector<ChainDevice>> devices;
  try {
    const toml::table root = gadrojob::ParseTomlFile(chainPath, chainPath);
    const TableReader top(chainPath, root, "");
    top.RejectUnknown({"bundle", "output", "device"});
    std::optional<std::string> bundle;
    if (top.Find("bundle")) bundle = gadrojob::ExistingFolder(top, folder, "bundle");
    if (outputOverride.empty()) {
      output = (folder / top.String("output", true)).lexically_normal().string();
      if (fs::path(output).filename().empty()) top.Fail(top.LineOf("output"), "output", "must name a file");
    } else {
      output = fs::absolute(outputOverride).lexically_normal().string();
    }
    const std::string outputWhere =
        outputOverride.empty() ? chainPath + ":" + std::to_string(top.LineOf("output")) + ": output" : "-o/--output";

    const toml::node* entries = top.Find("device");
    if (!entries) top.FailAtTable("device", "no devices (one [[device]] table per device, in chain order)");
    if (!entries->is_array_of_tables()) {
      top.Fail(entries->source().begin.line, "device", "must be an array of tables ([[device]])");
    }
    // Sized once: the devices are never moved (the facade keeps pointers into them).
    devices = std::make_unique<std::vector<ChainDevice>>(entries->as_array()->size());
    for (std::size_t i = 0; i < devices->size(); ++i) {
      ChainDevice& device = (*devices)[i];
      device.label = "device " + std::to_string(i + 1);
      try {
        const TableReader entry(chainPath, *(*entries->as_array())[i].as_table(), "");
        ReadDevice(entry, folder, bundle, *devices, i);
      } catch (const JobError& error) {
        throw ChainError{device.label + ": " + error.what(), 2};
      }
    }
    std::vector<gadrojob::RunInput> inputs = {{fs::absolute(chainPath), "the chain file"}};
    for (const ChainDevice& device : *devices) {
      for (gadrojob::RunInput input : gadrojob::DesignInputs(device.design)) {
        input.what += " of " + device.label;
        inputs.push_back(input);
      }
      if (!device.jobFile.empty()) inputs.push_back({device.jobFile, "the job file of " + device.label});
      inputs.push_back({device.templateFile, "the template of " + device.label});
    }
    const std::string overInput = gadrojob::OutputOverInput(output, inputs);
    if (!overInput.empty()) throw ChainError{outputWhere + ": " + overInput, 2};
  } catch (const JobError& error) {
    throw ChainError{error.what(), 2};
  }
  return devices;
}

// Writes the chain file to stagedPath; output is its final name, for messages. stage tells what is
// being done, for a failure that the library raises.
void WriteChain(std::vector<ChainDevice>& devices, const std::string& output, const std::string& stagedPath,
                std::string& stage) {
  GadroCbeInterface facade;
  ParameterMap* chainStore = facade.GetMapParameter();
  bool chainFlags[kFlagCount] = {};
  int maxTargetId = 0;

  for (std::size_t index = 0; index < devices.size(); ++index) {
    ChainDevice& device = devices[index];
    maxTargetId = std::max(maxTargetId, device.targetId);
    stage = "reading the device data and template of " + device.label;
    LoadDevice(device);
    device.store = facade.NewMapParameter();
    facade.InsertParameter(device.store, "DeviceTargetID", std::to_string(device.targetId));
    for (int f = 0; f < kFlagCount; ++f) {
      chainFlags[f] = chainFlags[f] || device.flags[f];
      facade.InsertParameter(device.store, kFlags[f].deviceName, device.flags[f] ? "1" : "0");
    }
    facade.InsertParameter(device.store, "usercode", device.info.m_usercode);
    facade.InsertParameter(device.store, "DesignName", device.info.m_designName);
    std::string ch7Name;
    facade.GetCh7DesignName(ch7Name, device.info.m_designName);
    facade.InsertParameter(device.store, "ch7DesignName", ch7Name);
    facade.InsertParameter(device.store, "DevicePackage", device.info.m_inPackageName);
    facade.InsertParameter(device.store, "DesignPackageType",
                           std::to_string(facade.ConvertPackageType(device.info.m_inPackageName.c_str())));
    // Bypass padding: the first device's TDI is the chain's TDI; scans shift the padding before the
    // device's bits (PRE) out to the devices between it and TDO.
    const int after = static_cast<int>(devices.size() - 1 - index);
    const int before = static_cast<int>(index);
    facade.InsertParameter(device.store, "ChainPreIr", std::to_string(kIrLength * after));
    facade.InsertParameter(device.store, "ChainPostIr", std::to_string(kIrLength * before));
    facade.InsertParameter(device.store, "ChainPreDr", std::to_string(after));
    facade.InsertParameter(device.store, "ChainPostDr", std::to_string(before));
    for (const auto& [name, value] : device.values) facade.InsertParameter(device.store, name, value);
    facade.SetGadroDeviceInfo(device.info);
    if (!facade.ReadXMLfile(device.store)) {
      throw ChainError{device.label + ": " + device.dieWhere + ": no device data or template for " +
                           device.info.m_inDeviceName, 1};
    }
  }

  facade.InsertParameter(chainStore, "ChainDeviceNumbers", std::to_string(devices.size()));
  for (int f = 0; f < kFlagCount; ++f) facade.InsertParameter(chainStore, kFlags[f].chainName, chainFlags[f] ? "1" : "0");
  facade.InsertParameter(chainStore, "Date", DateText());

  if (!facade.InitCbeNvmModuleDatas(maxTargetId)) throw ChainError{"chain: NVM data cannot be held", 1};
  for (const ChainDevice& device : devices) {
    for (const NvmModule& nvm : device.nvm) {
      const NvmStreams& streams = *nvm.streams;
      if (!facade.AddCbeNvmModuleData(device.targetId, nvm.module, streams.partitions, streams.parSize.c_str(),
                                      streams.parSizeBits, streams.addr.c_str(), streams.addrBits,
                                      streams.data.c_str(), streams.dataBits, streams.protect.c_str(),
                                      streams.protectBits, nullptr, 0, nullptr, 0, nullptr, 0, nvm.name)) {
        throw ChainError{device.label + ": NVM instance " + nvm.name + " cannot be held", 1};
      }
    }
    for (const FromRegion& region : device.regions) {
      if (!facade.SetFromRegionInfo(region.name.c_str(), device.targetId, region.startPage, region.startWord,
                                    region.endPage, region.endWord)) {
        throw ChainError{device.label + ": FROM region " + region.name + " cannot be held", 1};
      }
    }
    if (!device.regions.empty() && !facade.DoFromRegionTranslation(device.targetId)) {
      throw ChainError{device.label + ": the FROM page translations cannot be stored", 1};
    }
  }
  facade.SetFirstTargetDevID(devices.front().targetId);

  // Chain-wide sections are written under the first device's configuration.
  const ChainDevice& first = devices.front();
  LoadDevice(first);
  facade.OpenProgFile(stagedPath.c_str());
  stage = "writing the notes and actions from " + first.templateFile;
  bool written = facade.WriteCbeStaplFileForNotes(first.templateFile, first.targetId) &&
                 facade.WriteCbeStaplFileForActions(first.templateFile, first.targetId);
  for (const ChainDevice& device : devices) {
    LoadDevice(device);
    stage = "writing the data blocks of " + device.label + " from " + device.templateFile;
    written = written && facade.WriteCbeStaplFileForDatas(device.templateFile, device.targetId);
  }
  for (const ChainDevice& device : devices) {
    LoadDevice(device);
    stage = "writing the procedures of " + device.label + " from " + device.templateFile;
    written = written && facade.WriteCbeStaplFileForProcedures(device.templateFile, device.targetId);
  }
  LoadDevice(first);
  stage = "writing the CRC from " + first.templateFile;
  written = written && facade.WriteCbeStaplFileForCRC(first.templateFile, first.targetId);
  const int ioStatus = facade.CloseProgFile();
  if (!written) throw ChainError{"chain: writing " + output + " failed while " + stage, 1};
  if (ioStatus != 0) throw ChainError{"chain: " + output + " could not be written", 1};
}

// What was written, like `gadro generate` reports it; never a key.
void PrintSummary(const std::vector<ChainDevice>& devices, const std::string& output) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(output, error);
  std::printf("Chain of %zu devices written:\n  %s  %ju bytes\n", devices.size(), output.c_str(),
              static_cast<uintmax_t>(error ? 0 : size));
  std::printf("Chain order (TDI first):\n");
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const GadroDeviceInfo& info = devices[i].info;
    std::printf("  %zu. target ID %d: %s (%s, %s), design %s\n", i + 1, devices[i].targetId,
                info.m_inDeviceName.c_str(), info.m_inFamilyName.c_str(), info.m_inPackageName.c_str(),
                info.m_designName.c_str());
  }
}

// The same for build flows: one JSON document.
gadrotool::Json ChainJson(const std::vector<ChainDevice>& devices, const std::string& output) {
  gadrotool::Json list = gadrotool::Json::Array();
  for (const ChainDevice& device : devices) {
    const GadroDeviceInfo& info = device.info;
    list.Push(gadrotool::Json::Object()
                  .Set("target_id", device.targetId)
                  .Set("die", info.m_inDeviceName)
                  .Set("family", info.m_inFamilyName)
                  .Set("package", info.m_inPackageName)
                  .Set("design", info.m_designName));
  }
  const std::vector<gadrotool::ReportedFile> files = gadrotool::WithSizes({output});
  return gadrotool::Json::Object()
      .Set("command", "chain")
      .Set("passed", true)
      .Set("exit_status", 0)
      .Set("file", gadrotool::Json::Object().Set("path", output).Set("bytes", files.front().bytes))
      .Set("devices", list);
}

int RunChain(const std::string& chainPath, const std::string& outputOverride, bool json) {
  std::string output;
  try {
    const std::unique_ptr<std::vector<ChainDevice>> devices = ReadChainFile(chainPath, outputOverride, output);
    // The chain file is written into the staging folder and reaches its final name only when it is
    // complete; a partial chain file must not be taken for a complete one by a programmer.
    std::unique_ptr<gadrotool::StagedOutput> staged;
    try {
      staged = std::make_unique<gadrotool::StagedOutput>(output);
    } catch (const gadrotool::OutputError& problem) {
      throw ChainError{std::string("chain: ") + problem.what(), 2};
    }
    std::string stage = "preparing the chain";
    try {
      WriteChain(*devices, output, staged->StagedPath().string(), stage);
    } catch (const ChainError&) {
      throw;
    } catch (const std::exception& problem) {
      throw ChainError{"chain: writing " + output + " failed while " + stage + ": " + problem.what(), 1};
    } catch (...) {
      // The library has printed why (a template that does not parse, a missing configuration value).
      throw ChainError{"chain: writing " + output + " failed while " + stage, 1};
    }
    try {
      staged->Commit();
    } catch (const gadrotool::OutputError& problem) {
      throw ChainError{std::string("chain: ") + problem.what(), 1};
    }
    if (json) {
      gadrotool::PrintJson(ChainJson(*devices, output));
    } else {
      PrintSummary(*devices, output);
    }
    DefResetAll();
    return 0;
  } catch (const ChainError& error) {
    DefResetAll();
    std::fprintf(stderr, "gadro chain: %s\n", error.message.c_str());
    if (json) gadrotool::PrintFailedRunJson("chain", error.status);
    return error.status;
  }
}
}  // namespace

void AddChainCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("chain", "Write one STAPL file for a JTAG chain of devices");
  command->footer(
      "The chain file (TOML) lists the devices in chain order, each with its target ID and its design,\n"
      "given inline with the job file's tables or as a path to a job file; see docs/chain-file.md.\n"
      "Exit status: 0 success, 1 writing failed, 2 invalid chain file.");
  auto chainPath = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  command->add_option("CHAIN", *chainPath, "chain file (TOML)")->required()->check(CLI::ExistingFile);
  command->add_option("-o,--output", *output, "STAPL file to write (overrides the chain's output)");
  auto json = std::make_shared<bool>(false);
  command->add_flag("--json", *json, "Print one JSON document on standard output (messages stay on standard error)");
  command->callback([chainPath, output, json]() {
    const int status = RunChain(*chainPath, *output, *json);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}
