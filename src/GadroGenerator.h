#pragma once
// The state of one generation and the operations that run it. The class is declared once here;
// each member is defined in the subsystem folder of the behaviour it implements:
//   GadroGenerator.cpp     construction, destruction, the facades' members (stores, classification)
//   GadroPrepareRun.cpp    what a generation reads before it writes, into the stages' records (a free function)
//   GadroWriteAlgoFile.cpp the generation driver (operator()) and the files of a generation, through
//                          the template, output and SVF stages
//   device/                the device profile and the boundary-scan pattern (free functions)
//   data/                  bit buffers, array data, FROM, NVM, security, AES
// The chain (chain/) is a record of its own with free functions; the chain facade composes it with
// this generator's records.
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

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
#include "template/NodeWriterHooks.h"
#include "template/StaplAssembly.h"
#include "template/TemplateState.h"
#include "template/rpParameter.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;
struct gadroConditionFacts;
struct gadroWriteRecords;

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
  void OpenProgFile(const char* fileName);
  void CloseProgFile();
  int GetOutputFileIOStatus() const;

  // ---- stores ----------------------------------------------------------------------------------
  // The current store: the generator's own (a single-device run's only store), or the one a chain
  // writer made current (the store's own functions are in template/StoreLookup.h).
  ParameterMap* GetMapParameter();

  // ---- header -----------------------------------------------------------------------------
  const char* GetDesignChecksum();

  // ---- classification ---------------------------------------------------------------------
  int ConvertPackageType(const char* packageName) const;
  bool IsArmPart();

 private:
  friend class GadroCbeInterface;     // the chain facade composes these records with the chain's (chain/)

  // ---- the files of a generation (GadroWriteAlgoFile.cpp) ---------------------------------------
  // The records the files are written from (GadroWriteAlgoFile.h), as this generator holds them.
  gadroWriteRecords gadroRecordsForWriting();
  // The section writers' view of this generator for one template document (template/StaplAssembly.h).
  gadroStaplWriter gadroSectionWriter(gadroDOMDoc& document);

  // ---- members, in the declared order of the design ---------------------------------------------
  // The template stage: the templates of the device data and the one chosen (template/).
  gadroTemplateState m_templates;
  // The device's family, die and option answers, read once per generation (device/DeviceProfile.h);
  // it holds m_deviceInfo and m_smaSupport.
  gadroDeviceProfile m_profile;
  std::unique_ptr<ParameterMap> m_store;  // the generator's own store
  ParameterMap* m_parameters;             // the current store: m_store, or a chain's store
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
  // Set in chain mode by the chain facade, which owns them: the chain writer (chain/) takes the
  // node writer's section, loop, option and tag decisions.
  gadroNodeWriterHooks* m_writerHooks;
};
