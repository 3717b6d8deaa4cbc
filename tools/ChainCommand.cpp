// gadro chain CHAIN.toml: writes one STAPL file for a JTAG chain, acting as the chain builder.
// Each device's design is read like a job file's (JobFile.h); the library is reached only through
// the exported facade and the host layer.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommandOutcome.h"
#include "Commands.h"
#include "InputFiles.h"
#include "JobFile.h"
#include "LibraryMessages.h"
#include "Json.h"
#include "RunReport.h"
#include "RunInputs.h"
#include "InterruptCleanup.h"
#include "StagedOutput.h"
#include "TextRules.h"
#include "Verbosity.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroCoreData.h"
#include "gadro/GadroFromGeometry.h"
#include "gadro/GadroParameterKeys.h"
#include "gadro/GadroStaplNames.h"
#include "host/DefConfig.h"

namespace fs = std::filesystem;
using gadrojob::JobError;
using gadrojob::TableReader;

namespace {

// A fault of the chain file (exit status 2) or of the writing (exit status 1).
struct ChainError {
  ChainError(const std::string& message, int status) : status(status) { record.message = message; }
  ChainError(gadrotool::ErrorRecord error, int status) : record(std::move(error)), status(status) {}
  // A fault of the job or chain file found for one device, named after the device.
  ChainError(const JobError& error, const std::string& device) : record(error.Record()), status(gadrotool::kExitInvalid) {
    record.context = record.context.empty() ? device : device + ": " + record.context;
  }
  gadrotool::ErrorRecord record;
  int status;
};

// The chain file keys of the seven flags a device (and, combined, the chain) carries.
constexpr int kFlagCount = eCbeFlagCount;
const char* const kFlagKeys[kFlagCount] = {"write_sec_header", "write_core",   "write_from",     "encrypt_core",
                                           "encrypt_from",     "write_dmk",    "write_pass_code"};

struct FromRegion {
  std::string name;
  int startPage, startWord, endPage, endWord;
  std::string value;  // hexadecimal digits, most significant first; empty: the programmer sets it
};

struct NvmModule {
  std::string name;
  int module = 0;
  bool encrypted = false;  // a single-device run would write it encrypted
  std::unique_ptr<GadroCbeNvmStreams> streams;  // by pointer: the facade keeps pointers to the texts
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
std::unique_ptr<GadroCbeNvmStreams> ReadNvmStreams(const gadrojob::NvmInstance& nvm, const TableReader& where) {
  auto streams = std::make_unique<GadroCbeNvmStreams>();
  std::string error;
  if (!GadroCbeInterface::ReadPlainNvmStreams(nvm.file, nvm.module, *streams, error)) {
    where.Fail(where.LineOf("file"), where.Qualified("file"), error);
  }
  return streams;
}

// The array rows and the lock row of a core data file, as the single-device run reads and prepares
// them (the library's rule), worded for the chain file: plain rows of RowBits, or the encrypted rows
// of EncRowBits that an encrypted core's file holds.
void AddCoreData(ChainDevice& device, const TableReader& core, bool encrypted) {
  const std::string& file = device.design.coreFile;
  const gadrojob::DieData& die = device.design.die;
  const auto fail = [&](const std::string& what) {
    core.Fail(core.LineOf("file"), core.Qualified("file"), file + what);
  };
  const auto count = [&](const char* name) {
    const long value = die.Count(name);
    return value > 0 ? static_cast<std::size_t>(value) : std::size_t{0};
  };
  const std::size_t rows = count(gadroKey::kNumberOfMapRows);
  const std::size_t plainRowBits = count(gadroKey::kRowBits);
  const std::size_t rowBits = encrypted ? count(gadroKey::kEncRowBits) : plainRowBits;
  const char* const rowBitsName = encrypted ? gadroKey::kEncRowBits : gadroKey::kRowBits;
  // A larger file than the die's rows can fill is refused by its size before it is read.
  const std::size_t dieBytes = GadroCoreDataFile::MaxBytes(rows, plainRowBits, count(gadroKey::kEncRowBits));
  std::string text;
  try {
    text = gadrojob::ReadBoundedFile(file, dieBytes > 0 ? dieBytes : gadrojob::kMaxCoreBytesWithoutDieRows, file);
  } catch (const JobError& error) {
    core.Fail(core.LineOf("file"), core.Qualified("file"), error.what());
  }
  GadroCbeCoreData data;
  GadroCbeCoreDataFault fault;
  if (!GadroCoreDataFile::ReadPlain(text, rows, rowBits, data, fault)) {
    const std::string onlyBits = "; a core data file holds only the characters 0 and 1, blanks and line ends";
    const std::string& dieName = device.design.device.die;
    switch (fault.kind) {
      case GadroCbeCoreDataFault::kByteOrderMark:
        fail(":1:1: starts with a UTF-8 byte-order mark" + onlyBits);
        break;
      case GadroCbeCoreDataFault::kCharacter:
        fail(":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.character + onlyBits);
        break;
      case GadroCbeCoreDataFault::kLockRowWidth:
        fail(":" + std::to_string(fault.line) + ": the lock row has " + std::to_string(fault.bits) + " bits; the " +
             (encrypted ? "encrypted" : "plain") + " rows of " + dieName + " have " + std::to_string(fault.expected) +
             " (" + rowBitsName + ")");
        break;
      case GadroCbeCoreDataFault::kRowWidth:
        fail(":" + std::to_string(fault.line) + ": row " + std::to_string(fault.token - 1) + " has " +
             std::to_string(fault.bits) + " bits, the lock row " + std::to_string(fault.expected));
        break;
      case GadroCbeCoreDataFault::kRowCount:
        fail(": holds " + std::to_string(fault.rows) + " array rows after the lock row; " + dieName + " has " +
             std::to_string(fault.expected) + " (NumberOfMapRows)");
        break;
      case GadroCbeCoreDataFault::kTooFewTokens:
      case GadroCbeCoreDataFault::kNone:
        fail(": a core data file holds a lock row and at least one array row");
        break;
    }
  }
  device.values.emplace_back(gadroKey::kRlockPattern, data.lockPattern);
  device.values.emplace_back(gadroKey::kRlockLength, std::to_string(data.lockBits));
  device.values.emplace_back(gadroKey::kDataSize, std::to_string(data.dataBits));
  device.values.emplace_back(gadroKey::kData, data.data);
  device.values.emplace_back(gadroKey::kHexChecksum, data.checksum);
}

// The region's name as given, without the blanks at either end that its declaration drops.
std::string GivenName(const FromRegion& region, int targetId) {
  const std::string declared = GadroStaplNames::RegionName(region.name, targetId);
  return declared.substr(0, declared.rfind(GadroStaplNames::DeviceSuffix(targetId)));
}

// A region is declared in the chain program under its name with the device's suffix: the name must
// be a STAPL name there, once in the device, and its words must belong to no other region.
void CheckFromRegion(const ChainDevice& device, const FromRegion& region, const TableReader& where) {
  const std::string name = GadroStaplNames::RegionName(region.name, device.targetId);
  const std::string problem = GadroStaplNames::Problem(name);
  if (!problem.empty()) {
    where.Fail(where.LineOf("name"), where.Qualified("name"),
               "the region is declared as " + name + " in the chain program: " + problem);
  }
  const std::string key = GadroStaplNames::Key(name);
  if (key == GadroStaplNames::Key(GadroStaplNames::PageBufferName(device.targetId))) {
    where.Fail(where.LineOf("name"), where.Qualified("name"), "the name of the device's FROM page buffer");
  }
  const int high = GadroFromGeometry::WordIndex(region.startPage, region.startWord);
  const int low = GadroFromGeometry::WordIndex(region.endPage, region.endWord);
  if (high < low) {
    where.Fail(where.LineOf("end_page"), where.Qualified("end_page"),
               "the region ends (page " + std::to_string(region.endPage) + " word " + std::to_string(region.endWord) +
                   ") above its start; a region runs from its start down to its end");
  }
  for (std::size_t k = 0; k < device.regions.size(); ++k) {
    const FromRegion& earlier = device.regions[k];
    if (GadroStaplNames::Key(GadroStaplNames::RegionName(earlier.name, device.targetId)) == key) {
      where.Fail(where.LineOf("name"), where.Qualified("name"),
                 "from_region[" + std::to_string(k) + "] has the same name (STAPL names do not differ by letter case)");
    }
    const int earlierHigh = GadroFromGeometry::WordIndex(earlier.startPage, earlier.startWord);
    const int earlierLow = GadroFromGeometry::WordIndex(earlier.endPage, earlier.endWord);
    if (low <= earlierHigh && earlierLow <= high) {
      where.Fail(where.LineOf("name"), where.Qualified("name"),
                 "the region overlaps from_region[" + std::to_string(k) + "] (" + GivenName(earlier, device.targetId) + ")");
    }
  }
}

// What the design asks to be programmed; explicit flags of the chain file override it. The AES key
// is programmed where a single-device program programs it: with the pass key, or in the security
// setting.
void DefaultFlags(ChainDevice& device) {
  const gadrojob::Design& design = device.design;
  device.flags[eCbeWriteSecHeader] = design.securitySetting;
  device.flags[eCbeWriteCore] = !design.coreFile.empty();
  device.flags[eCbeWriteFrom] = !design.fromMap.empty() || !device.regions.empty();
  device.flags[eCbeEncryptCore] = design.encryptCore && design.EncryptionApplies();
  device.flags[eCbeEncryptFrom] = design.encryptFrom && design.EncryptionApplies();
  device.flags[eCbeWriteDmk] = !design.aesKey.empty() && (!design.passKey.empty() || design.securitySetting);
  device.flags[eCbeWritePassCode] = !design.passKey.empty();
}

// A region's optional value: hexadecimal digits for all its bits, most significant first.
std::string RegionValue(const FromRegion& region, const TableReader& where) {
  if (!where.Find("value")) return "";
  std::string text = where.String("value", true);
  const std::size_t words = static_cast<std::size_t>(GadroFromGeometry::WordIndex(region.startPage, region.startWord) -
                                                     GadroFromGeometry::WordIndex(region.endPage, region.endWord) + 1);
  const std::size_t bits = words * 8;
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
  if (!device.flags[eCbeWriteFrom] || device.flags[eCbeEncryptFrom] || !device.regions.empty()) return;
  const std::string why = "a chain programs the FROM regions of from_region only, and this device gives none";
  if (entry.Find("write_from")) entry.Fail(entry.LineOf("write_from"), "write_from", why);
  const std::optional<TableReader> from = tables.Nested("from");
  from->Fail(from->LineOf("map"), from->Qualified("map"), why + " (the FROM map's images are not programmed)");
}

// Each region's declaration ends with "ChainRegionInit_<region>_DEV<id>": its value, or nothing,
// which leaves the region variable for the programmer to set before it runs PROGRAM_FROM.
void AddFromRegionValues(ChainDevice& device) {
  for (const FromRegion& region : device.regions) {
    device.values.emplace_back(gadroKey::kChainRegionInit + GadroStaplNames::RegionName(region.name, device.targetId),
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

// A flag's place for a message: the device's own key when the chain file gives it, else the design's.
void FailAt(const TableReader& entry, const TableReader& tables, const char* flag, const char* table,
            const char* key, const std::string& why) {
  if (entry.Find(flag)) entry.Fail(entry.LineOf(flag), flag, why);
  const std::optional<TableReader> nested = tables.Nested(table);
  if (nested && nested->Find(key)) nested->Fail(nested->LineOf(key), nested->Qualified(key), why);
  entry.Fail(entry.LineOf("target_id"), flag, why);
}

// The security a device's flags ask for, where the chain program cannot give it: refused, never
// left out.
void RefuseUnprogrammableSecurity(const ChainDevice& device, const TableReader& entry, const TableReader& tables) {
  const gadrojob::Design& design = device.design;
  const bool* const flags = device.flags;
  if (flags[eCbeWritePassCode] && design.passKey.empty()) {
    FailAt(entry, tables, "write_pass_code", "security", "pass_key_file",
           "the design gives no pass key (security.pass_key_file or its environment variable)");
  }
  if (flags[eCbeWriteDmk] && design.aesKey.empty()) {
    FailAt(entry, tables, "write_dmk", "security", "aes_key_file",
           "the design gives no AES key (security.aes_key_file or its environment variable)");
  }
  if (flags[eCbeWriteSecHeader] && (design.passKey.empty() || !flags[eCbeWritePassCode])) {
    FailAt(entry, tables, entry.Find("write_sec_header") ? "write_sec_header" : "write_pass_code", "security",
           "security_setting", "the security setting programs the pass key: it needs the pass key and write_pass_code");
  }
  if (flags[eCbeWriteDmk] && !flags[eCbeWritePassCode] && !flags[eCbeWriteSecHeader]) {
    FailAt(entry, tables, entry.Find("write_dmk") ? "write_dmk" : "write_pass_code", "security", "aes_key_file",
           "the AES key is programmed with the pass key (write_pass_code) or in the security setting "
           "(write_sec_header), as in a single-device program");
  }
  if (flags[eCbeEncryptFrom]) {
    FailAt(entry, tables, "encrypt_from", "from", "encrypt",
           "a chain cannot program an encrypted FROM: its FROM content is the values of from_region, which the "
           "chain program lays into the pages plain");
  }
}

// Reads one [[device]] table. Its keys are named relative to the device; the caller adds the label.
void ReadDevice(const TableReader& entry, const fs::path& folder, const std::optional<std::string>& bundle,
                std::vector<ChainDevice>& devices, std::size_t index) {
  ChainDevice& device = devices[index];
  // Unknown keys first, so that a misspelt target_id is named as such, not as a missing one; the
  // device is named by its target ID when it has one.
  const std::string number = device.label;
  constexpr int64_t kMaxTargetId = 1 << 20;
  if (const toml::node* id = entry.Find("target_id"); id != nullptr && id->is_integer()) {
    const int64_t value = *id->value<int64_t>();
    if (value >= 1 && value <= kMaxTargetId) device.label = number + " (target ID " + std::to_string(value) + ")";
  }
  std::set<std::string> known = gadrojob::DesignKeys();
  known.insert({"target_id", "job", "template", "values", "from_region"});
  for (const char* key : kFlagKeys) known.insert(key);
  entry.RejectUnknown(known);

  device.targetId = static_cast<int>(entry.Integer("target_id", 1, kMaxTargetId));
  device.label = number + " (target ID " + std::to_string(device.targetId) + ")";
  for (std::size_t k = 0; k < index; ++k) {
    if (devices[k].targetId == device.targetId) {
      entry.Fail(entry.LineOf("target_id"), "target_id", "already used by device " + std::to_string(k + 1));
    }
  }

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
    const bool encrypted = nvm.encrypt && design.EncryptionApplies();
    // The chain program declares a device's NVM streams in one form: plain or encrypted, not both.
    if (i > 0 && encrypted != device.nvm.front().encrypted) {
      nvmTables[i].Fail(nvmTables[i].LineOf("instance"), nvmTables[i].Qualified("instance"),
                        "is " + std::string(encrypted ? "encrypted" : "plain") + " and instance " +
                            device.nvm.front().name + " is not: a chain device's NVM instances are all plain or all "
                            "encrypted");
    }
    // Read here for its faults; the library prepares the streams the chain hands over.
    device.nvm.push_back({nvm.instance, nvm.module, encrypted, ReadNvmStreams(nvm, nvmTables[i])});
  }

  for (const TableReader& region : entry.Array("from_region")) {
    region.RejectUnknown({"name", "start_page", "start_word", "end_page", "end_word", "value"});
    FromRegion info;
    info.name = region.String("name", true);
    if (info.name.find_first_not_of(" \t") == std::string::npos) {
      region.Fail(region.LineOf("name"), region.Qualified("name"), "must not be empty");
    }
    constexpr int kLastPage = GadroFromGeometry::kPages - 1;
    constexpr int kLastWord = GadroFromGeometry::kPageWords - 1;
    info.startPage = static_cast<int>(region.Integer("start_page", 0, kLastPage));
    info.startWord = static_cast<int>(region.Integer("start_word", 0, kLastWord));
    info.endPage = static_cast<int>(region.Integer("end_page", 0, kLastPage));
    info.endWord = static_cast<int>(region.Integer("end_word", 0, kLastWord));
    CheckFromRegion(device, info, region);
    info.value = RegionValue(info, region);
    device.regions.push_back(info);
  }

  DefaultFlags(device);
  for (int f = 0; f < kFlagCount; ++f) {
    if (const std::optional<bool> set = entry.OptionalBool(kFlagKeys[f])) device.flags[f] = *set;
  }

  RefuseUnprogrammableSecurity(device, entry, tables);
  if (device.flags[eCbeWriteCore] && !design.coreFile.empty()) {
    AddCoreData(device, *tables.Nested("core"), device.flags[eCbeEncryptCore]);
  } else {
    device.values.emplace_back(gadroKey::kHexChecksum, "0000");  // the checksum of no array data
  }
  RefuseFromWithoutRegions(device, entry, tables);
  AddFromRegionValues(device);

  // The boundary-scan setting the chain conditions read from the store; "values" may override it.
  for (const auto& [name, value] : design.device.variables) {
    if (name == "PRG_BSR_SET_IO") device.values.emplace_back(gadroKey::kDefVarPrgBsrSetIoChain, value);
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
    throw ChainError(error, device.label);
  }
}

// Reads the whole chain file; every device is checked before anything is written.
// showInputs: print the files the run reads (-v).
std::unique_ptr<std::vector<ChainDevice>> ReadChainFile(const std::string& chainPath, const std::string& outputOverride,
                                                        std::string& output, bool showInputs) {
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
        throw ChainError(error, device.label);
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
    if (showInputs) {
      std::printf("Reading:\n");
      for (const gadrojob::RunInput& input : inputs) std::printf("  %s: %s\n", input.what.c_str(), input.path.c_str());
      std::printf("Output: %s\n", output.c_str());
    }
    const std::string overInput = gadrojob::OutputOverInput(output, inputs);
    if (!overInput.empty()) throw ChainError{outputWhere + ": " + overInput, gadrotool::kExitInvalid};
  } catch (const JobError& error) {
    throw ChainError(error.Record(), gadrotool::kExitInvalid);
  }
  return devices;
}

// The device's pass key, AES key with its check block, lock bits and security-setting values, and
// its NVM streams (encrypted where its own program encrypts them), by the library's single-device
// rules from the parameter record of its design.
void PrepareSecurity(GadroCbeInterface& facade, ChainDevice& device) {
  gadrojob::Job job;
  static_cast<gadrojob::Design&>(job) = device.design;
  const GadroParameterData record = gadrojob::MakeParameterData(job, "gadro chain", "");
  std::vector<GadroCbeNvmStreams> streams;
  std::string error;
  if (!facade.PrepareDeviceSecurity(device.store, record, device.flags[eCbeWritePassCode], device.flags[eCbeWriteDmk],
                                    streams, error)) {
    throw ChainError{device.label + ": " + error, gadrotool::kExitRunFailed};
  }
  for (std::size_t i = 0; i < device.nvm.size() && i < streams.size(); ++i) {
    NvmModule& nvm = device.nvm[i];
    if (streams[i].encrypted != nvm.encrypted) {
      throw ChainError{device.label + ": " + device.dieWhere + ": the die writes NVM instance " + nvm.name + " " +
                           (streams[i].encrypted ? "encrypted" : "plain") + " where the design asks otherwise",
                       gadrotool::kExitInvalid};
    }
    *nvm.streams = std::move(streams[i]);
  }
}

// What is being done while a section is written, for a failure that the library raises.
std::string SectionStage(GadroCbeSection section, const ChainDevice& device) {
  switch (section) {
    case eCbeNotes:
    case eCbeActions:
      return "writing the notes and actions from " + device.templateFile;
    case eCbeDatas:
      return "writing the data blocks of " + device.label + " from " + device.templateFile;
    case eCbeProcedures:
      return "writing the procedures of " + device.label + " from " + device.templateFile;
    case eCbeCrc:
    case eCbeComplete:
      break;
  }
  return "writing the CRC from " + device.templateFile;
}

// Writes the chain file to stagedPath; output is its final name, for messages. stage tells what is
// being done, for a failure that the library raises.
void WriteChain(std::vector<ChainDevice>& devices, const std::string& output, const std::string& stagedPath,
                std::string& stage) {
  GadroCbeInterface facade;
  ParameterMap* chainStore = facade.GetMapParameter();
  bool chainFlags[kFlagCount] = {};
  int maxTargetId = 0;
  for (const ChainDevice& device : devices) maxTargetId = std::max(maxTargetId, device.targetId);
  if (!facade.InitCbeNvmModuleDatas(maxTargetId)) throw ChainError{"chain: NVM data cannot be held", gadrotool::kExitRunFailed};

  for (std::size_t index = 0; index < devices.size(); ++index) {
    ChainDevice& device = devices[index];
    stage = "reading the device data and template of " + device.label;
    LoadDevice(device);
    device.store = facade.NewMapParameter();
    facade.InsertParameter(device.store, gadroKey::kDeviceTargetId, std::to_string(device.targetId));
    for (int f = 0; f < kFlagCount; ++f) {
      chainFlags[f] = chainFlags[f] || device.flags[f];
      facade.InsertParameter(device.store, GadroCbeInterface::DeviceFlagName(static_cast<GadroCbeFlag>(f)),
                             device.flags[f] ? "1" : "0");
    }
    facade.InsertParameter(device.store, gadroKey::kUsercode, device.info.m_usercode);
    facade.InsertParameter(device.store, gadroKey::kDesignName, device.info.m_designName);
    std::string ch7Name;
    facade.GetCh7DesignName(ch7Name, device.info.m_designName);
    facade.InsertParameter(device.store, gadroKey::kCh7DesignName, ch7Name);
    facade.InsertParameter(device.store, gadroKey::kDevicePackage, device.info.m_inPackageName);
    facade.InsertParameter(device.store, gadroKey::kDesignPackageType,
                           std::to_string(facade.ConvertPackageType(device.info.m_inPackageName.c_str())));
    facade.InsertChainPosition(device.store, static_cast<int>(index), static_cast<int>(devices.size()));
    for (const FromRegion& region : device.regions) {
      if (!facade.SetFromRegionInfo(region.name.c_str(), device.targetId, region.startPage, region.startWord,
                                    region.endPage, region.endWord)) {
        throw ChainError{device.label + ": FROM region " + region.name + " cannot be held", gadrotool::kExitRunFailed};
      }
    }
    facade.InsertFromRegionFill(device.store, device.targetId);
    PrepareSecurity(facade, device);
    for (const auto& [name, value] : device.values) facade.InsertParameter(device.store, name, value);
    facade.SetGadroDeviceInfo(device.info);
    if (!facade.ReadXMLfile(device.store)) {
      throw ChainError{device.label + ": " + device.dieWhere + ": no device data or template for " +
                           device.info.m_inDeviceName,
                       gadrotool::kExitRunFailed};
    }
  }

  facade.InsertParameter(chainStore, gadroKey::kChainDeviceNumbers, std::to_string(devices.size()));
  for (int f = 0; f < kFlagCount; ++f) {
    facade.InsertParameter(chainStore, GadroCbeInterface::ChainFlagName(static_cast<GadroCbeFlag>(f)),
                           chainFlags[f] ? "1" : "0");
  }
  facade.InsertParameter(chainStore, gadroKey::kDate, GadroCbeInterface::DateText());

  for (const ChainDevice& device : devices) {
    for (const NvmModule& nvm : device.nvm) {
      const GadroCbeNvmStreams& streams = *nvm.streams;
      // A stream the form lacks is handed over as none.
      const auto text = [](const std::string& stream) { return stream.empty() ? nullptr : stream.c_str(); };
      if (!facade.AddCbeNvmModuleData(device.targetId, nvm.module, streams.partitions, text(streams.parSize),
                                      streams.parSizeBits, text(streams.addr), streams.addrBits, text(streams.data),
                                      streams.dataBits, text(streams.protect), streams.protectBits,
                                      text(streams.encData), streams.encDataBits, text(streams.encProtect),
                                      streams.encProtectBits, nullptr, 0, nvm.name)) {
        throw ChainError{device.label + ": NVM instance " + nvm.name + " cannot be held", gadrotool::kExitRunFailed};
      }
    }
    if (!device.regions.empty() && !facade.DoFromRegionTranslation(device.targetId)) {
      throw ChainError{device.label + ": the FROM page translations cannot be stored", gadrotool::kExitRunFailed};
    }
  }
  facade.SetFirstTargetDevID(devices.front().targetId);

  // The sections in the library's order, each under the configuration of the device it is
  // written for (the chain-wide ones under the first device's).
  facade.OpenProgFile(stagedPath.c_str());
  bool written = true;
  for (GadroCbeSectionCall call = facade.NextCbeSection(); written && call.section != eCbeComplete;
       call = facade.NextCbeSection()) {
    const auto named = std::find_if(devices.begin(), devices.end(),
                                    [&](const ChainDevice& device) { return device.targetId == call.deviceTargetId; });
    const ChainDevice& device = named != devices.end() ? *named : devices.front();
    LoadDevice(device);
    stage = SectionStage(call.section, device);
    written = facade.WriteCbeSection(call.section, device.templateFile, call.deviceTargetId);
  }
  const int ioStatus = facade.CloseProgFile();
  if (!written) {
    const std::string& problem = facade.CbeOrderProblem();
    throw ChainError{"chain: writing " + output + " failed while " + stage + (problem.empty() ? "" : ": " + problem),
                     gadrotool::kExitRunFailed};
  }
  if (ioStatus != 0) throw ChainError{"chain: " + output + " could not be written", gadrotool::kExitRunFailed};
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
  return gadrotool::RunDocument("chain", true, 0)
      .Set("file", gadrotool::Json::Object().Set("path", output).Set("bytes", files.front().bytes))
      .Set("devices", list);
}

gadrotool::CommandOutcome RunChain(const std::string& chainPath, const std::string& outputOverride, bool json, bool force) {
  std::string output;
  try {
    const std::unique_ptr<std::vector<ChainDevice>> devices = ReadChainFile(chainPath, outputOverride, output, gadrotool::Verbose() && !json);
    // Installed first, so that it receives the messages with the final folder named (StagedOutput).
    const gadrotool::KeptLibraryMessages kept;
    // The chain file is written into the staging folder and reaches its final name only when it is
    // complete; a partial chain file must not be taken for a complete one by a programmer.
    std::unique_ptr<gadrotool::StagedOutput> staged;
    try {
      staged = std::make_unique<gadrotool::StagedOutput>(output);
    } catch (const gadrotool::OutputError& problem) {
      throw ChainError{std::string("chain: ") + problem.what(), gadrotool::kExitInvalid};
    } catch (const gadrotool::ThreadError& problem) {
      throw ChainError{std::string("chain: ") + problem.what(), gadrotool::kExitRunFailed};
    }
    std::string stage = "preparing the chain";
    try {
      WriteChain(*devices, output, staged->StagedPath().string(), stage);
    } catch (const ChainError&) {
      throw;
    } catch (const std::exception& problem) {
      throw ChainError{"chain: writing " + output + " failed while " + stage + ": " + problem.what(), gadrotool::kExitRunFailed};
    } catch (...) {
      // The library has printed why (a template that does not parse, a missing configuration value).
      throw ChainError{"chain: writing " + output + " failed while " + stage, gadrotool::kExitRunFailed};
    }
    const std::string readOnly = gadrojob::ReadOnlyOutputProblem({output}, force);
    if (!readOnly.empty()) {
      gadrotool::ErrorRecord record;
      record.kind = "output";
      record.message = readOnly;
      throw ChainError(record, gadrotool::kExitInvalid);
    }
    try {
      staged->Commit();
    } catch (const gadrotool::OutputError& problem) {
      throw ChainError{std::string("chain: ") + problem.what(), gadrotool::kExitRunFailed};
    }
    gadrotool::CommandOutcome outcome = gadrotool::Succeeded();
    if (json) {
      outcome = gadrotool::WithDocument(std::move(outcome), ChainJson(*devices, output));
    } else if (!gadrotool::Quiet()) {
      PrintSummary(*devices, output);
    }
    DefResetAll();
    return outcome;
  } catch (const ChainError& error) {
    DefResetAll();
    gadrotool::ErrorRecord record = error.record;
    if (record.kind.empty()) record.kind = error.status == gadrotool::kExitInvalid ? "chain" : "generation";
    return gadrotool::Failed(error.status, "gadro chain: ", std::move(record));
  }
}
}  // namespace

Command AddChainCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("chain", "Write one STAPL file for a JTAG chain of devices");
  command->footer(
      "The chain file (TOML) lists the devices in chain order, each with its target ID and its design,\n"
      "given inline with the job file's tables or as a path to a job file; see docs/chain-file.md.\n"
      "Exit status: 0 success, 1 writing failed, 2 invalid chain file.");
  auto chainPath = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  command->add_option("CHAIN", *chainPath, "chain file (TOML)")->required();
  command->add_option("-o,--output", *output, "STAPL file to write (overrides the chain's output)");
  auto json = std::make_shared<bool>(false);
  command->add_flag("--json", *json, "Print one JSON document on standard output (messages stay on standard error)");
  auto force = std::make_shared<bool>(false);
  command->add_flag("--force", *force, "Replace the output file even when it is read-only");
  return {command, [chainPath, output, json, force] {
            gadrotool::CommandOutcome outcome = RunChain(*chainPath, *output, *json, *force);
            outcome.json = *json;
            return outcome;
          }};
}
