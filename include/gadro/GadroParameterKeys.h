#pragma once
// The names of the parameter store (gadro/GadroParameterMap.h): every name the library, the
// template or a chain builder stores a value under, and every name the library reads. Code names a
// key through the constants below, never by a literal; kParameterKeys lists each with its meaning
// and its writer, and is the list an unknown name is checked against.
#include <cstddef>
#include <string>
#include <string_view>

namespace gadroKey {

// How a name of the table matches the names stored under it.
enum class Form {
  kExact,     // the name itself
  kNumbered,  // the name, or the name followed by "_" and a decimal number (one per key or page)
  kIndexed,   // the name with its "#" replaced by a decimal number
  kPrefix,    // the name followed by any text
};

struct Entry {
  const char* name;
  Form form;
  const char* meaning;
  const char* writer;
};

// Device data: the [DEVICE_PROG_INFO] section of the die's device data file.
inline constexpr char kIdcode[] = "IDCODE";
inline constexpr char kIdmask[] = "IDMASK";
inline constexpr char kNumberOfMapRows[] = "NumberOfMapRows";
inline constexpr char kNumberOfSdTiles[] = "NumberOfSDTiles";
inline constexpr char kRowBits[] = "RowBits";
inline constexpr char kEncRowBits[] = "EncRowBits";
inline constexpr char kPlainRowWords[] = "PlainRowWords";
inline constexpr char kEncRowBlocks[] = "EncRowBlocks";
inline constexpr char kULockBits[] = "ULockBits";
inline constexpr char kULockRegisterBits[] = "ULockRegisterBits";
inline constexpr char kDeviceNote[] = "DeviceNote";

// The template's own parameters (parName/parValue).
inline constexpr char kAlgorithmVersion[] = "AlgorithmVersion";
inline constexpr char kMapVersion[] = "MapVersion";
inline constexpr char kMinToolVersion[] = "MinToolVersion";
inline constexpr char kMaxTckFreq[] = "MaxTCKFreq";
inline constexpr char kPollLimit[] = "PollLimit";

// The template's exit codes (ecName/ecValue).
inline constexpr char kEcSuccess[] = "EC_SUCCESS";
inline constexpr char kEcChain[] = "EC_CHAIN";
inline constexpr char kEcIdcode[] = "EC_IDCODE";
inline constexpr char kEcUsercode[] = "EC_USERCODE";
inline constexpr char kEcEnterIsp[] = "EC_ENTER_ISP";
inline constexpr char kEcDevice[] = "EC_DEVICE";
inline constexpr char kEcErase[] = "EC_ERASE";
inline constexpr char kEcProgram[] = "EC_PROGRAM";
inline constexpr char kEcVerify[] = "EC_VERIFY";
inline constexpr char kEcRead[] = "EC_READ";
inline constexpr char kEcSecurity[] = "EC_SECURITY";
inline constexpr char kEcQuerySec[] = "EC_QUERY_SEC";
inline constexpr char kEcExitIsp[] = "EC_EXIT_ISP";

// Header parameters.
inline constexpr char kProgramName[] = "ProgramName";
inline constexpr char kDeviceName[] = "DeviceName";
inline constexpr char kDevicePackage[] = "DevicePackage";
inline constexpr char kDesignPackageType[] = "DesignPackageType";
inline constexpr char kStaplVersion[] = "StaplVersion";
inline constexpr char kDate[] = "Date";
inline constexpr char kDesignName[] = "DesignName";
inline constexpr char kCh7DesignName[] = "ch7DesignName";
inline constexpr char kSaveDataName[] = "SaveDataName";
inline constexpr char kUsercode[] = "usercode";
inline constexpr char kHexChecksum[] = "hexChecksum";
inline constexpr char kIntChecksum[] = "intChecksum";
inline constexpr char kFrequency[] = "Frequency";
inline constexpr char kSpeedGrade[] = "SpeedGrade";
inline constexpr char kTemperatureGrade[] = "TemperatureGrade";
inline constexpr char kDefVarPrgBsrSetIo[] = "DefVarPrgBsrSetIo";

// STAPL assembly.
inline constexpr char kAesInitData[] = "AESInitData";
inline constexpr char kFileCrc[] = "FileCRC";

// Device names and core variant of the run.
inline constexpr char kNotM7[] = "NotM7";
inline constexpr char kNotM1[] = "NotM1";
inline constexpr char kDevName[] = "DevName";
inline constexpr char kDeviceIntName[] = "DeviceIntName";
inline constexpr char kCbeAlgoTemplate[] = "sCbeAlgoTemplate";

// Boundary scan.
inline constexpr char kBsrLength[] = "BsrLength";
inline constexpr char kBsrInitPattern[] = "BsrInitPattern";
inline constexpr char kBsrInitPatternO0[] = "BsrInitPattern_O0";
inline constexpr char kBsrInitPatternO1[] = "BsrInitPattern_O1";
inline constexpr char kBsrInitPatternOt[] = "BsrInitPattern_Ot";

// Array data and lock pattern.
inline constexpr char kRlockPattern[] = "rlockPattern";
inline constexpr char kRlockLength[] = "rlockLength";
inline constexpr char kDataSize[] = "DataSize";
inline constexpr char kData[] = "Data";

// FROM.
inline constexpr char kFrom[] = "From";
inline constexpr char kFromSize[] = "FromSize";
inline constexpr char kFromAddressMask[] = "FromAddressMask";
inline constexpr char kFromPageTranslation[] = "FromPage#Translation";

// NVM: the module's numbers and its streams, each with its size in bits.
inline constexpr char kNumOfNvmPartition[] = "NumOfNvmPartition";
inline constexpr char kNvmInstance[] = "nvm_instance";
inline constexpr char kNvmInstanceName[] = "nvm_instance_name";
inline constexpr char kNvmAddr[] = "NvmAddr";
inline constexpr char kNvmAddrStreamSize[] = "NvmAddrStreamSize";
inline constexpr char kNvmParSize[] = "NvmParSize";
inline constexpr char kNvmParSizeStreamSize[] = "NvmParSizeStreamSize";
inline constexpr char kNvmProtect[] = "NvmProtect";
inline constexpr char kNvmProtectStreamSize[] = "NvmProtectStreamSize";
inline constexpr char kNvmData[] = "NvmData";
inline constexpr char kNvmDataStreamSize[] = "NvmDataStreamSize";
inline constexpr char kNvmEncCtrl[] = "NvmEncCtrl";
inline constexpr char kNvmEncCtrlStreamSize[] = "NvmEncCtrlStreamSize";
inline constexpr char kNvmEncProtect[] = "NvmEncProtect";
inline constexpr char kNvmEncProtectStreamSize[] = "NvmEncProtectStreamSize";
inline constexpr char kNvmEncData[] = "NvmEncData";
inline constexpr char kNvmEncDataStreamSize[] = "NvmEncDataStreamSize";

// Security.
inline constexpr char kSecurity[] = "Security";
inline constexpr char kInitProgSecurity[] = "InitProgSecurity";
inline constexpr char kInitCheckSecurity[] = "InitCheckSecurity";
inline constexpr char kInitProgEncKey[] = "InitProgEncKey";
inline constexpr char kUkey[] = "UKEY";
inline constexpr char kUlock[] = "ULOCK";
inline constexpr char kDmk[] = "DMK";
inline constexpr char kKdata[] = "KDATA";

// Chain: the chain store.
inline constexpr char kChainDeviceNumbers[] = "ChainDeviceNumbers";
inline constexpr char kChainHasSecHeaderData[] = "bCbeChainHasSecHeaderData";
inline constexpr char kChainHasCoreData[] = "bCbeChainHasCoreData";
inline constexpr char kChainHasFromData[] = "bCbeChainHasFromData";
inline constexpr char kChainHasEncryptCore[] = "bCbeChainHasEncryptCore";
inline constexpr char kChainHasEncryptFrom[] = "bCbeChainHasEncryptFrom";
inline constexpr char kChainHasWriteDmk[] = "bCbeChainHasWriteDMK";
inline constexpr char kChainHasPassCode[] = "bCbeChainHasPassCode";

// Chain: each device's store.
inline constexpr char kDeviceTargetId[] = "DeviceTargetID";
inline constexpr char kCbeWriteSecHeader[] = "bCbeWriteSecHeader";
inline constexpr char kCbeWriteCore[] = "bCbeWriteCore";
inline constexpr char kCbeWriteFrom[] = "bCbeWriteFrom";
inline constexpr char kCbeEncryptCore[] = "bCbeEncryptCore";
inline constexpr char kCbeEncryptFrom[] = "bCbeEncryptFrom";
inline constexpr char kCbeWriteDmk[] = "bCbeWriteDMK";
inline constexpr char kCbeWritePassCode[] = "bCbeWritePassCode";
inline constexpr char kDefVarPrgBsrSetIoChain[] = "DefVarPRG_BSR_SET_IO";
inline constexpr char kDualKeySupport[] = "DUAL_KEY_SUPPORT";
inline constexpr char kChainPreIr[] = "ChainPreIr";
inline constexpr char kChainPostIr[] = "ChainPostIr";
inline constexpr char kChainPreDr[] = "ChainPreDr";
inline constexpr char kChainPostDr[] = "ChainPostDr";
inline constexpr char kChainFromMask[] = "ChainFromMask";
inline constexpr char kChainFromPageFill[] = "ChainFromPage#Fill";
inline constexpr char kChainRegionInit[] = "ChainRegionInit_";

inline constexpr Entry kParameterKeys[] = {
    {kIdcode, Form::kExact, "JTAG IDCODE of the die, hexadecimal", "device data file; template parName"},
    {kIdmask, Form::kExact, "mask of the IDCODE bits compared, hexadecimal", "device data file; template parName"},
    {kNumberOfMapRows, Form::kExact, "rows of the FPGA array, decimal", "device data file"},
    {kNumberOfSdTiles, Form::kExact, "SD tiles of the die, decimal", "device data file"},
    {kRowBits, Form::kExact, "bits of a plain array row, decimal", "device data file"},
    {kEncRowBits, Form::kExact, "bits of an encrypted array row, decimal", "device data file"},
    {kPlainRowWords, Form::kExact, "32-bit words of a plain array row", "device data file"},
    {kEncRowBlocks, Form::kExact, "128-bit blocks of an encrypted array row", "device data file"},
    {kULockBits, Form::kExact, "bits of the user lock", "device data file"},
    {kULockRegisterBits, Form::kExact, "bits of the user lock register", "device data file"},
    {kDeviceNote, Form::kExact, "free note on the die", "device data file"},

    {kAlgorithmVersion, Form::kExact, "algorithm version written to the headers", "template parName"},
    {kMapVersion, Form::kExact, "map version written to the SVF header", "template parName"},
    {kMinToolVersion, Form::kExact, "lowest tool version, SVF header", "template parName"},
    {kMaxTckFreq, Form::kExact, "highest TCK frequency, SVF header", "template parName"},
    {kPollLimit, Form::kExact, "loop bound of the polls", "template parName"},

    {kEcSuccess, Form::kExact, "exit code: success", "template ecName"},
    {kEcChain, Form::kExact, "exit code: chain fault", "template ecName"},
    {kEcIdcode, Form::kExact, "exit code: IDCODE mismatch", "template ecName"},
    {kEcUsercode, Form::kExact, "exit code: user code mismatch", "template ecName"},
    {kEcEnterIsp, Form::kExact, "exit code: ISP entry failed", "template ecName"},
    {kEcDevice, Form::kExact, "exit code: wrong device", "template ecName"},
    {kEcErase, Form::kExact, "exit code: erase failed", "template ecName"},
    {kEcProgram, Form::kExact, "exit code: program failed", "template ecName"},
    {kEcVerify, Form::kExact, "exit code: verify failed", "template ecName"},
    {kEcRead, Form::kExact, "exit code: read failed", "template ecName"},
    {kEcSecurity, Form::kExact, "exit code: security fault", "template ecName"},
    {kEcQuerySec, Form::kExact, "exit code: security query failed", "template ecName"},
    {kEcExitIsp, Form::kExact, "exit code: ISP exit failed", "template ecName"},

    {kProgramName, Form::kExact, "program name and version", "header parameters"},
    {kDeviceName, Form::kExact, "external die name", "header parameters"},
    {kDevicePackage, Form::kExact, "die and package name", "header parameters; chain builder"},
    {kDesignPackageType, Form::kExact, "package number, decimal", "header parameters; chain builder"},
    {kStaplVersion, Form::kExact, "STAPL standard of the template", "header parameters"},
    {kDate, Form::kExact, "date of the run", "header parameters; chain builder"},
    {kDesignName, Form::kExact, "design name", "header parameters; chain builder"},
    {kCh7DesignName, Form::kExact, "design name in 7-bit characters, hexadecimal", "header parameters; chain builder"},
    {kSaveDataName, Form::kExact, "name of the saved FROM data", "header parameters"},
    {kUsercode, Form::kExact, "user code, 8 hexadecimal digits", "header parameters; chain builder"},
    {kHexChecksum, Form::kExact, "design checksum, hexadecimal", "header parameters; chain builder"},
    {kIntChecksum, Form::kExact, "design checksum, decimal", "header parameters"},
    {kFrequency, Form::kExact, "TCK frequency in MHz", "header parameters"},
    {kSpeedGrade, Form::kExact, "speed grade", "header parameters"},
    {kTemperatureGrade, Form::kExact, "temperature grade", "header parameters"},
    {kDefVarPrgBsrSetIo, Form::kExact, "boundary-scan setting of the I/Os", "header parameters"},

    {kAesInitData, Form::kExact, "initial AES data block, STAPL literal", "STAPL assembly"},
    {kFileCrc, Form::kExact, "CRC of the written file, hexadecimal", "STAPL assembly (chain store in a chain)"},

    {kNotM7, Form::kExact, "0 when the die holds the M7 core, else 1", "generation driver"},
    {kNotM1, Form::kExact, "0 when the die holds the M1 core, else 1", "generation driver"},
    {kDevName, Form::kExact, "external die name", "generation driver; chain ReadXMLfile"},
    {kDeviceIntName, Form::kExact, "internal die name", "chain ReadXMLfile"},
    {kCbeAlgoTemplate, Form::kExact, "template file of a chain device", "chain ReadXMLfile"},

    {kBsrLength, Form::kExact, "bits of the boundary-scan register", "boundary scan"},
    {kBsrInitPattern, Form::kExact, "boundary-scan pattern of the run, bits", "boundary scan"},
    {kBsrInitPatternO0, Form::kExact, "boundary-scan pattern, outputs low, bits", "boundary scan"},
    {kBsrInitPatternO1, Form::kExact, "boundary-scan pattern, outputs high, bits", "boundary scan"},
    {kBsrInitPatternOt, Form::kExact, "boundary-scan pattern, outputs tristate, bits", "boundary scan"},

    {kRlockPattern, Form::kExact, "row lock pattern, bits", "array data; chain builder"},
    {kRlockLength, Form::kExact, "bits of the row lock pattern", "array data; chain builder"},
    {kDataSize, Form::kExact, "bits of the array data", "array data; chain builder"},
    {kData, Form::kExact, "array data, compressed bits", "array data; chain builder"},

    {kFrom, Form::kNumbered, "FROM image (one per output file: _1, _2, ...)", "FROM preparation"},
    {kFromSize, Form::kExact, "bits of a FROM image", "FROM preparation"},
    {kFromAddressMask, Form::kExact, "FROM pages written, STAPL binary literal", "FROM preparation"},
    {kFromPageTranslation, Form::kIndexed, "region statements of FROM page #", "FROM map"},

    {kNumOfNvmPartition, Form::kExact, "partitions of the NVM module", "NVM data; chain NVM"},
    {kNvmInstance, Form::kExact, "instance number of the NVM module", "NVM data; chain NVM"},
    {kNvmInstanceName, Form::kExact, "instance name of the NVM module", "NVM data; chain NVM"},
    {kNvmAddr, Form::kExact, "NVM address stream, bits", "NVM data; chain NVM"},
    {kNvmAddrStreamSize, Form::kExact, "bits of the NVM address stream", "NVM data; chain NVM"},
    {kNvmParSize, Form::kExact, "NVM partition size stream, bits", "NVM data; chain NVM"},
    {kNvmParSizeStreamSize, Form::kExact, "bits of the partition size stream", "NVM data; chain NVM"},
    {kNvmProtect, Form::kExact, "NVM protection stream, bits", "NVM data; chain NVM"},
    {kNvmProtectStreamSize, Form::kExact, "bits of the protection stream", "NVM data; chain NVM"},
    {kNvmData, Form::kExact, "NVM data stream, compressed bits", "NVM data; chain NVM"},
    {kNvmDataStreamSize, Form::kExact, "bits of the NVM data stream", "NVM data; chain NVM"},
    {kNvmEncCtrl, Form::kExact, "NVM encryption control stream, bits", "NVM data; chain NVM"},
    {kNvmEncCtrlStreamSize, Form::kExact, "bits of the encryption control stream", "NVM data; chain NVM"},
    {kNvmEncProtect, Form::kExact, "encrypted NVM protection stream, bits", "NVM data; chain NVM"},
    {kNvmEncProtectStreamSize, Form::kExact, "bits of the encrypted protection stream", "NVM data; chain NVM"},
    {kNvmEncData, Form::kExact, "encrypted NVM data stream, compressed bits", "NVM data; chain NVM"},
    {kNvmEncDataStreamSize, Form::kExact, "bits of the encrypted NVM data stream", "NVM data; chain NVM"},

    {kSecurity, Form::kExact, "summary of the encrypted features, or Disable", "security"},
    {kInitProgSecurity, Form::kExact, "1 when the security setting is programmed", "security"},
    {kInitCheckSecurity, Form::kExact, "1 when the security is checked first", "security"},
    {kInitProgEncKey, Form::kExact, "1 when the encryption key is programmed", "security; template parName"},
    {kUkey, Form::kExact, "pass key, hexadecimal", "security"},
    {kUlock, Form::kExact, "user lock bits, STAPL binary literal", "security"},
    {kDmk, Form::kNumbered, "AES key (one per key: _1, _2, ...), hexadecimal", "security; chain builder"},
    {kKdata, Form::kNumbered, "key check data (one per key), hexadecimal", "security; chain builder"},

    {kChainDeviceNumbers, Form::kExact, "devices of the chain, decimal", "chain builder"},
    {kChainHasSecHeaderData, Form::kExact, "1 when a device writes a security header", "chain builder"},
    {kChainHasCoreData, Form::kExact, "1 when a device writes core data", "chain builder"},
    {kChainHasFromData, Form::kExact, "1 when a device writes FROM data", "chain builder"},
    {kChainHasEncryptCore, Form::kExact, "1 when a device encrypts its core", "chain builder"},
    {kChainHasEncryptFrom, Form::kExact, "1 when a device encrypts its FROM", "chain builder"},
    {kChainHasWriteDmk, Form::kExact, "1 when a device writes its AES key", "chain builder"},
    {kChainHasPassCode, Form::kExact, "1 when a device writes a pass code", "chain builder"},

    {kDeviceTargetId, Form::kExact, "target ID of the chain device, decimal", "chain builder"},
    {kCbeWriteSecHeader, Form::kExact, "1 when the device writes a security header", "chain builder"},
    {kCbeWriteCore, Form::kExact, "1 when the device writes core data", "chain builder"},
    {kCbeWriteFrom, Form::kExact, "1 when the device writes FROM data", "chain builder"},
    {kCbeEncryptCore, Form::kExact, "1 when the device encrypts its core", "chain builder"},
    {kCbeEncryptFrom, Form::kExact, "1 when the device encrypts its FROM", "chain builder"},
    {kCbeWriteDmk, Form::kExact, "1 when the device writes its AES key", "chain builder"},
    {kCbeWritePassCode, Form::kExact, "1 when the device writes a pass code", "chain builder"},
    {kDefVarPrgBsrSetIoChain, Form::kExact, "boundary-scan setting of the device's I/Os", "chain builder"},
    {kDualKeySupport, Form::kExact, "dual-key flow of the device", "chain builder"},
    {kChainPreIr, Form::kExact, "instruction bits after the device, decimal", "chain position"},
    {kChainPostIr, Form::kExact, "instruction bits before the device, decimal", "chain position"},
    {kChainPreDr, Form::kExact, "bypass bits after the device, decimal", "chain position"},
    {kChainPostDr, Form::kExact, "bypass bits before the device, decimal", "chain position"},
    {kChainFromMask, Form::kExact, "FROM pages the device's regions fill, hexadecimal", "chain FROM"},
    {kChainFromPageFill, Form::kIndexed, "statements filling FROM page # from the regions", "chain FROM"},
    {kChainRegionInit, Form::kPrefix, "initial value of a FROM region, by region name", "chain builder"},
};

inline constexpr std::size_t kParameterKeyCount = sizeof kParameterKeys / sizeof kParameterKeys[0];

// A kNumbered key with its number ("DMK_2").
inline std::string Numbered(const char* key, int number) { return std::string(key) + "_" + std::to_string(number); }

// A kIndexed key with its number in place of the "#" ("FromPage3Translation").
inline std::string Indexed(const char* key, int number) {
  std::string name(key);
  const std::size_t at = name.find('#');
  return at == std::string::npos ? name : name.replace(at, 1, std::to_string(number));
}

// A kPrefix key followed by its text.
inline std::string Prefixed(const char* key, const std::string& text) { return std::string(key) + text; }

// The key of an NVM stream's size in bits ("NvmDataStreamSize").
inline std::string StreamSize(const char* stream) { return std::string(stream) + "StreamSize"; }

namespace detail {
inline bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace detail

// Whether the name is one the table lists (in any of its forms).
inline bool IsKnown(std::string_view name) {
  for (const Entry& entry : kParameterKeys) {
    const std::string_view key(entry.name);
    switch (entry.form) {
      case Form::kExact:
        if (name == key) return true;
        break;
      case Form::kNumbered:
        if (name == key) return true;
        if (name.size() > key.size() + 1 && name.substr(0, key.size()) == key && name[key.size()] == '_' &&
            detail::AllDigits(name.substr(key.size() + 1)))
          return true;
        break;
      case Form::kIndexed: {
        const std::size_t at = key.find('#');
        const std::string_view head = key.substr(0, at);
        const std::string_view tail = key.substr(at + 1);
        if (name.size() > head.size() + tail.size() && name.substr(0, head.size()) == head &&
            name.substr(name.size() - tail.size()) == tail &&
            detail::AllDigits(name.substr(head.size(), name.size() - head.size() - tail.size())))
          return true;
        break;
      }
      case Form::kPrefix:
        if (name.size() > key.size() && name.substr(0, key.size()) == key) return true;
        break;
    }
  }
  return false;
}

}  // namespace gadroKey
