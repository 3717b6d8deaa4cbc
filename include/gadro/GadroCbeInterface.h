#pragma once
// Facade for a chain builder: writes one STAPL file for several devices of a JTAG chain,
// section by section, in the order below. Threads: as for GadroGeneratorInterface
// (gadro/GadroGeneratorInterface.h); one facade serves one thread at a time. The FAM, DIE and
// PACKAGE variables it loads for a call (table 9) go to the configuration the calling thread
// reads: a chain written while other generations run needs a configuration of its own.
//
// The order of a well-formed chain file:
//   1. Construct the facade; fill the chain store (GetMapParameter()): "ChainDeviceNumbers" (the
//      number of devices, decimal) and the seven chain flags (ChainFlagName).
//   2. For each device: NewMapParameter; fill its store: "DeviceTargetID" (decimal), the seven
//      device flags (DeviceFlagName), and the values its template refers to (data, keys, sizes;
//      the chain conditions read "DefVarPRG_BSR_SET_IO", "DUAL_KEY_SUPPORT", "KDATA", "DMK" and
//      "usercode"); SetGadroDeviceInfo; ReadXMLfile with that store, which adds "sCbeAlgoTemplate",
//      "DevName" and "DeviceIntName".
//   3. Hand over NVM and FROM data (InitCbeNvmModuleDatas first); SetFirstTargetDevID.
//   4. OpenProgFile.
//   5. WriteCbeStaplFileForNotes and WriteCbeStaplFileForActions once; WriteCbeStaplFileForDatas for
//      each device, then WriteCbeStaplFileForProcedures for each device, each with that device's
//      template and target ID; WriteCbeStaplFileForCRC once (it stores "FileCRC" in the chain store).
//   6. CloseProgFile; destroy the facade.
// The facade holds the sections of step 5 to this order: the devices are the first
// "ChainDeviceNumbers" device stores, in the order ReadXMLfile registered them, and a device's
// sections go out with its target ID (the chain-wide ones take any; the first device's is usual).
// NextCbeSection tells which call is due; a section call out of order (before OpenProgFile, after
// the CRC, after a section of the file failed, or not the one due) writes nothing and returns false,
// and CbeOrderProblem names the call that is due. OpenProgFile starts the order afresh.
// A flag is set when its store holds the text "1". Device numbers of the NVM and FROM data are the
// devices' target IDs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gadro/GadroErrorCode.h"
#include "gadro/GadroExport.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"

class GadroGenerator;
class gadroChainOrder;
struct gadroChainState;

// What a device carries (its store's flag) or, set when any device's is, the chain (the chain
// store's flag): the chain conditions of the template decide by them what is written.
enum GadroCbeFlag {
  eCbeWriteSecHeader,
  eCbeWriteCore,
  eCbeWriteFrom,
  eCbeEncryptCore,
  eCbeEncryptFrom,
  eCbeWriteDmk,
  eCbeWritePassCode,
  eCbeFlagCount
};

// One NVM data file's partitions as the streams the device's own program carries, in the order
// AddCbeNvmModuleData takes them: each a hexadecimal text (most significant digit first, on one
// line) with its size in bits. Plain partitions fill parSize, addr, data and protect; encrypted
// ones (encrypted set) parSize, encData and encProtect. A stream the form lacks stays empty, 0 bits.
struct GadroCbeNvmStreams {
  int partitions = 0;
  std::string parSize, addr, data, protect, encData, encProtect;
  int parSizeBits = 0, addrBits = 0, dataBits = 0, protectBits = 0, encDataBits = 0, encProtectBits = 0;
  bool encrypted = false;
};

// The section kinds of step 5, in their order; eCbeComplete: the file has all its sections.
enum GadroCbeSection { eCbeNotes, eCbeActions, eCbeDatas, eCbeProcedures, eCbeCrc, eCbeComplete };

// One section call: the kind and the target ID it is written for (for the chain-wide kinds the
// first device's, -1 in a chain of no devices).
struct GadroCbeSectionCall {
  GadroCbeSection section = eCbeComplete;
  int deviceTargetId = -1;
};

class GADRO_EXPORT GadroCbeInterface {
 public:
  // Throws nothing: a facade that cannot be built (memory ran out) fails each call that needs its
  // state (false, null, 1 from CloseProgFile) with LastFault eOutOfMemory.
  GadroCbeInterface() noexcept;
  ~GadroCbeInterface();
  GadroCbeInterface(const GadroCbeInterface&) = delete;
  GadroCbeInterface& operator=(const GadroCbeInterface&) = delete;

  // Why the last call failed when a fault inside the library failed it: eOutOfMemory when memory
  // ran out (or the facade could not be built), eInternalError for any other fault, its message
  // gone to the print service; eSuccess when the last call met no fault (it may still have
  // failed on its arguments or its order).
  GadroErrorCode::GadroError_t LastFault() const;

  // Parameter stores: the chain store first, then one per device (registered by ReadXMLfile).
  ParameterMap* GetMapParameter();
  ParameterMap* GetMapParameter(int deviceTargetId);
  ParameterMap* NewMapParameter();
  bool InsertParameter(ParameterMap* store, const std::string& name, const std::string& text);
  bool FindParameterIsOne(ParameterMap* store, const std::string& name);
  uint32_t GetHexValue(const std::string& name, ParameterMap* store);

  // The generator keeps a pointer to the caller's object: it must outlive the facade's use.
  void SetGadroDeviceInfo(const GadroDeviceInfo& deviceInfo);
  bool ReadXMLfile(ParameterMap* deviceStore);

  // Opens the chain file, replacing it; the file's CRC starts afresh, so a facade can write several.
  void OpenProgFile(const char* fileName);
  // 1 when the output stream failed at any point, else 0; closes the stream.
  int CloseProgFile();

  // Each opens the template, writes one section kind for the device and releases the template;
  // false without writing when the call is out of order (CbeOrderProblem).
  bool WriteCbeStaplFileForNotes(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForActions(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForDatas(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForProcedures(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForCRC(const std::string& templateFile, int deviceTargetId);
  // The one of the five above that writes section.
  bool WriteCbeSection(GadroCbeSection section, const std::string& templateFile, int deviceTargetId);
  // The section call due next in the open file (eCbeComplete when the CRC is written, or when no
  // file is open).
  GadroCbeSectionCall NextCbeSection() const;
  // Why the last section call was refused, naming the call that was due; empty when it was not.
  const std::string& CbeOrderProblem() const;
  // The facade member that writes section ("WriteCbeStaplFileForNotes", ...).
  static const char* SectionCallName(GadroCbeSection section);

  // The device whose SKIP="NONFIRST" content is written.
  void SetFirstTargetDevID(int targetId);
  void GetCh7DesignName(std::string& out, const std::string& designName);
  int ConvertPackageType(const char* packageName) const;
  bool IsArmPart();

  // Chain NVM and FROM data, per device number; InitCbeNvmModuleDatas holds numbers 0 to deviceCount.
  // The NVM stream texts are kept by pointer: the caller keeps them alive until the file is written.
  bool InitCbeNvmModuleDatas(int deviceCount);
  bool AddCbeNvmModuleData(int device, int instance, int partitions,
                           const char* parSize, int parSizeSize, const char* addr, int addrSize,
                           const char* data, int dataSize, const char* protect, int protectSize,
                           const char* encData, int encDataSize, const char* encProtect, int encProtectSize,
                           const char* encCtrl, int encCtrlSize, const std::string& instanceName);
  // The region is named GadroStaplNames::RegionName(regionName, device) and mapped onto the
  // device's page buffer (GadroStaplNames::PageBufferName).
  bool SetFromRegionInfo(const char* regionName, int device, int startPage, int startWord, int endPage,
                         int endWord);
  // Stores "FromPage0Translation" to "FromPage7Translation" of the device's regions in its store.
  bool DoFromRegionTranslation(int device);

  // ---- Extension: the library's own rules for the values a chain builder puts into the stores
  // (the FROM geometry, the region names and the core data file have headers of their own:
  // gadro/GadroFromGeometry.h, gadro/GadroStaplNames.h, gadro/GadroCoreData.h).
  // The store names of the flags.
  static const char* DeviceFlagName(GadroCbeFlag flag);
  static const char* ChainFlagName(GadroCbeFlag flag);
  // The header date ("Date" of the chain store), as a single-device program's header has it.
  static std::string DateText();
  // Reads the NVM data file of an instance of NVM module number module (its two low bits enter the
  // addresses) into streams, as the single-device run lays it out. False when the file cannot be
  // read or a partition lacks its data; error then holds why, naming the file (and the line).
  static bool ReadPlainNvmStreams(const std::string& nvmFile, int module, GadroCbeNvmStreams& streams,
                                  std::string& error);

  // "ChainPreIr", "ChainPostIr", "ChainPreDr", "ChainPostDr": the bypass padding of the device at
  // position (0: nearest TDI) in a chain of deviceCount devices.
  bool InsertChainPosition(ParameterMap* deviceStore, int position, int deviceCount);
  // "ChainFromMask" (bit k: page k holds a region) and "ChainFromPage0Fill" to "ChainFromPage7Fill"
  // (the statements that copy the region variables into "Buff128_DEV<device>", the opposite of the
  // page translations) from the regions handed in so far for the device.
  bool InsertFromRegionFill(ParameterMap* deviceStore, int device);

  // The device's security values and NVM streams by the single-device rules, from the parameter
  // record its design gives a single-device run (GadroGeneratorInterface), with the device's host
  // configuration loaded. Into the device store: "UKEY" (when writePassCode), "DMK" and "KDATA"
  // (when writeDmk; a single-key device gets "KDATA" only), "ULOCK", "InitProgSecurity",
  // "InitCheckSecurity", "InitProgEncKey" and "Security". Into nvm: each NVM instance of the record,
  // in its order, plain or encrypted as a single-device run writes it. The keys are wiped before it
  // returns; nothing of them is kept but the store's texts. False with error set (never a key)
  // when the record cannot be prepared: the security setting without the pass key, an encrypted
  // NVM instance without an AES key, an NVM data file that cannot be read.
  bool PrepareDeviceSecurity(ParameterMap* deviceStore, const GadroParameterData& record, bool writePassCode,
                             bool writeDmk, std::vector<GadroCbeNvmStreams>& nvm, std::string& error);

 private:
  bool WriteInOrder(GadroCbeSection section, const std::string& templateFile, int deviceTargetId);

  GadroGenerator* m_generator;
  gadroChainState* m_chain;
  gadroChainOrder* m_order;
  mutable GadroErrorCode::GadroError_t m_fault;
};
