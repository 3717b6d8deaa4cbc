#pragma once
// Facade for a chain builder: writes one STAPL file for several devices of a JTAG chain,
// section by section, in the order the host asks for. Threads: as for GadroGeneratorInterface
// (gadro/GadroGeneratorInterface.h); one facade serves one thread at a time. The FAM, DIE and
// PACKAGE variables it loads for a call (table 9) go to the configuration the calling thread
// reads: a chain written while other generations run needs a configuration of its own.
#include <cstdint>
#include <string>

#include "gadro/GadroExport.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"

class GadroGenerator;

class GADRO_EXPORT GadroCbeInterface {
 public:
  GadroCbeInterface();
  ~GadroCbeInterface();
  GadroCbeInterface(const GadroCbeInterface&) = delete;
  GadroCbeInterface& operator=(const GadroCbeInterface&) = delete;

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

  bool WriteCbeStaplFileForNotes(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForActions(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForDatas(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForProcedures(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForCRC(const std::string& templateFile, int deviceTargetId);

  void SetFirstTargetDevID(int targetId);
  void GetCh7DesignName(std::string& out, const std::string& designName);
  int ConvertPackageType(const char* packageName) const;
  bool IsArmPart();

  // Chain NVM and FROM data, per device number.
  bool InitCbeNvmModuleDatas(int deviceCount);
  bool AddCbeNvmModuleData(int device, int instance, int partitions,
                           const char* parSize, int parSizeSize, const char* addr, int addrSize,
                           const char* data, int dataSize, const char* protect, int protectSize,
                           const char* encData, int encDataSize, const char* encProtect, int encProtectSize,
                           const char* encCtrl, int encCtrlSize, const std::string& instanceName);
  bool SetFromRegionInfo(const char* regionName, int device, int startPage, int startWord, int endPage,
                         int endWord);
  bool DoFromRegionTranslation(int device);

 private:
  GadroGenerator* m_generator;
};
