#pragma once
// The state of one generation and the operations that run it. The class is declared once here;
// each member is defined in the subsystem folder of the behaviour it implements:
//   GadroGenerator.cpp     construction, destruction, the facades' members (stores, classification)
//   GadroPrepareRun.cpp    what a generation reads before it writes, into the stages' records (a free function)
//   GadroWriteAlgoFile.cpp the generation driver (operator()) and the files of a generation, through
//                          the template, output and SVF stages
//   device/                the device profile and the boundary-scan pattern (free functions)
//   data/                  bit buffers, array data, FROM, NVM, security, AES
//   chain/                 chain writer, chain NVM and FROM data, chain facade members
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "chain/ChainState.h"
#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "data/gadroBitBuffer.h"
#include "device/BoundaryScan.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"
#include "output/FileCrc.h"
#include "output/HexString.h"
#include "output/OutputState.h"
#include "template/NodeWriter.h"
#include "template/StaplAssembly.h"
#include "template/TemplateState.h"
#include "template/rpParameter.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;
struct gadroConditionFacts;

class GadroGenerator {
 public:
  // ---- nested records -------------------------------------------------------------------
  // The text forms and the file CRC of the output (output/).
  using ccitt_crc = ::ccitt_crc;
  using HexString = ::HexString;

  // ---- construction and the generation driver ---------------------------------------------
  GadroGenerator();
  ~GadroGenerator();
  GadroGenerator(const GadroGenerator&) = delete;
  GadroGenerator& operator=(const GadroGenerator&) = delete;

  GadroErrorCode::GadroError_t operator()(const GadroParameterData& parameterData);

  void SetDeviceInfo(const GadroDeviceInfo* deviceInfo);
  const GadroDeviceInfo* GetDeviceInfo() const;
  void SetCbeUse(bool cbeUse);
  void SetFirstTargetDevID(int targetId);
  void OpenProgFile(const char* fileName);
  void CloseProgFile();
  int GetOutputFileIOStatus() const;

  // ---- parameter store: the chain facade's calls, forwarded to template/StoreLookup.h -----------
  ParameterMap* GetMapParameter();
  ParameterMap* GetMapParameter(int deviceTargetId);
  bool SetMapParameter(ParameterMap* store);
  bool InsertParameter(ParameterMap* store, const std::string& name, const std::string& text);
  bool FindParameterIsOne(ParameterMap* store, const std::string& name);
  uint32_t GetHexValue(const std::string& name, ParameterMap* store);
  std::string GetStrParameterVal(const std::string& name, const std::string& defaultText);

  // ---- header -----------------------------------------------------------------------------
  const char* GetDesignChecksum();

  // ---- classification ---------------------------------------------------------------------
  int ConvertPackageType(const char* packageName) const;
  bool IsArmPart();


  // ---- chain ------------------------------------------------------------------------------
  bool ReadXMLfile(ParameterMap* deviceStore);
  bool WriteCbeStaplFileForNotes(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForActions(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForDatas(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForProcedures(const std::string& templateFile, int deviceTargetId);
  bool WriteCbeStaplFileForCRC(const std::string& templateFile, int deviceTargetId);
  // The target IDs of the chain's devices in chain order: the first "ChainDeviceNumbers" device
  // stores as registered.
  std::vector<int> GetCbeChainTargets() const;
  bool InitCbeNvmModuleDatas(int deviceCount);
  // The record as the facade packs the host's arguments (a stream without text has size -1); a
  // partition count below 1 is kept as -1 (none).
  bool AddCbeNvmModuleData(int device, cbeNvmModuleData record);
  bool SetCbeFromRegionInfo(const char* regionName, int device, int startPage, int startWord, int endPage,
                            int endWord);
  bool DoCbeFromRegionTranslation(int device);
  // The chain builder's per-device values that follow from the library's rules (GadroCbeInterface.h).
  bool InsertCbeFromRegionFill(ParameterMap* store, int device);
  bool InsertCbeChainPosition(ParameterMap* store, int position, int deviceCount);

 private:
  friend struct GadroGeneratorProbe;  // the tests' one door to the internals: tests/support/GeneratorProbe.h
  friend class cbeNodeWriterHooks;    // the chain writer's hooks (chain/)

  // ---- parameter store (GadroGenerator.cpp) -----------------------------------------------------
  // The chain writer's way to the store (template/StoreLookup.h has the store's own functions).
  bool SetParameter(const std::string& name, ParameterMap* store, const std::string& text);

  // ---- the files of a generation (GadroWriteAlgoFile.cpp) ---------------------------------------
  // The STAPL files of the run, each with its SVF files, through the template, output and SVF stages.
  GadroErrorCode::GadroError_t gadroWriteAlgoFile(const GadroParameterData& parameterData);
  // The section writers' view of this generator for one template document (template/StaplAssembly.h).
  gadroStaplWriter gadroSectionWriter(gadroDOMDoc& document);
  // The node writer over this generator's records, current store and hooks (template/NodeWriter.h).
  gadroNodeWriter gadroMakeNodeWriter();

  // ---- data questions of the chain conditions (GadroGenerator.cpp) ------------------------------
  // Whether some module (in chain mode: of any device) holds NVM data in that form.
  bool IsAnyEncNvm();
  bool IsAnyPlainNvm();

  // ---- chain (chain/) -------------------------------------------------------------------------
  bool gadroCbeRecWriteStaplAlgo(gadroNodeWriter& writer, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                                 bool smaFlag);
  bool insertCbeNvmParameters(int moduleIndex, const std::vector<cbeNvmModuleData>* modules);
  bool gadroCbeInsertFromRegionInfo(const RegionInfo& region, const std::string& tag, std::string& out);
  // One section kind of a chain file: the template opened for the call, the writer run for the device.
  bool gadroCbeWriteSection(const std::string& templateFile, int deviceTargetId,
                            bool (*writer)(const gadroStaplWriter&));
  // Chain branches of the node writer, called by its hooks in chain mode; the section and loop
  // branches write the elements they choose through the node writer they are given.
  // gadroCbeWriteLoop: true when the loop type is a chain loop it wrote ("CBEACTION", "CBEREGION",
  // "NVM_MODULE"), with the write's outcome in result; false means the element is transparent.
  bool gadroCbeWriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document,
                         const std::string& type, bool smaFlag, int deviceIndex, bool& result);
  // gadroCbeWriteOption: false when the write fails; otherwise skip tells whether to leave the option out.
  bool gadroCbeWriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                           bool& skip);
  // The suffix of a tag in chain mode (after the "nvm_instance" test).
  void gadroCbeTagString(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                         int deviceIndex);

  // ---- members, in the declared order of the design ---------------------------------------------
  // The template stage: the templates of the device data and the one chosen (template/).
  gadroTemplateState m_templates;
  // The device's family, die and option answers, read once per generation (device/DeviceProfile.h);
  // it holds m_deviceInfo and m_smaSupport.
  gadroDeviceProfile m_profile;
  ParameterMap* m_parameters;  // the current store; owned through m_chain.m_cbeParameterMaps
  // The data stages' records (data/): keys and lock, the array bitstream, FROM and NVM data.
  gadroSecurityState m_security;
  gadroArrayState m_array;
  gadroFromState m_from;
  gadroNvmState m_nvm;
  gadroBoundaryScan m_boundaryScan;  // m_bsrPattern and its variants (device/BoundaryScan.h)
  GadroParameterData m_parameterData;
  bool m_debug;
  // The output stage: the file being written, its CRC, the files written beside it (output/).
  gadroOutputState m_output;
  // The chain stage's record (chain/): the stores, the chain writer's hooks, the device being
  // written and the chain's NVM and FROM data.
  gadroChainState m_chain;
};
