// A chain device's template setup, and the five section kinds the chain builder asks for.
#include <memory>

#include "GadroGenerator.h"
#include "chain/ChainDeviceTables.h"
#include "config/gadroConfig.h"
#include "gadro/GadroParameterKeys.h"
#include "gadroddf.h"
#include "template/HeaderParameters.h"
#include "template/TemplateParameters.h"
#include "xml/gadroDOMDoc.h"

namespace {
// The variable's text, empty when it cannot be read.
std::string readDieName(const char* name) {
  char buffer[256] = {};
  if (gadroDefGetStr(name, buffer, sizeof buffer) != 0) return std::string();
  return std::string(buffer);
}
}  // namespace

bool GadroGenerator::ReadXMLfile(ParameterMap* deviceStore) {
  // Registered first, so that every store handed in is the generator's whatever the outcome.
  if (!SetMapParameter(deviceStore)) return false;
  // Without a device description there is nothing to resolve the device against.
  if (m_profile.m_deviceInfo == nullptr) return false;

  bool loaded = false;
  bool intNameStored = false;
  {
    const cbeDeviceTables tables(*m_profile.m_deviceInfo);
    // This device's profile, under its names.
    const gadroDeviceProfile profile = gadroReadDeviceProfile();
    m_templates.m_algoTemplates.clear();
    gadroDdf loader;
    loaded = loader.loadDeviceData(m_templates.m_algoTemplates, m_parameters, m_templates.m_versionMapping, profile);

    const std::string standard = profile.TemplateStandard();
    if (loaded) {
      const auto entry = m_templates.m_algoTemplates.find(standard);
      // A device whose data name no template for its standard cannot be written.
      loaded = entry != m_templates.m_algoTemplates.end();
      if (loaded) {
        m_templates.m_algoTemplateFile = entry->second;
        SetParameter(gadroKey::kCbeAlgoTemplate, deviceStore, m_templates.m_algoTemplateFile);
        m_templates.m_staplStandard = "JESD71";
      }
    }

    const bool devNameStored = SetParameter(gadroKey::kDevName, deviceStore, readDieName("DIE_EXT"));
    intNameStored = devNameStored && SetParameter(gadroKey::kDeviceIntName, deviceStore, readDieName("DIE_INT"));
  }

  if (!loaded || !intNameStored) return false;
  const std::unique_ptr<gadroDOMDoc> document = gadroOpenAlgoTemplate(m_templates.m_algoTemplateFile);
  const bool exitCodesRead = gadroGetExitCodeFromTemplate(*document, m_parameters);
  const bool parametersRead = gadroGetParameterFromTemplate(*document, m_parameters);
  return exitCodesRead && parametersRead;
}

bool GadroGenerator::gadroCbeWriteSection(const std::string& templateFile, int deviceTargetId,
                                          bool (*writer)(const gadroStaplWriter&)) {
  m_chain.m_cbeDeviceIndex = deviceTargetId;
  const std::unique_ptr<gadroDOMDoc> document = gadroOpenAlgoTemplate(templateFile);
  return writer(gadroSectionWriter(*document));
}

bool GadroGenerator::WriteCbeStaplFileForNotes(const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(templateFile, deviceTargetId, &gadroWriteStaplNotes);
}

bool GadroGenerator::WriteCbeStaplFileForActions(const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(templateFile, deviceTargetId, &gadroWriteStaplActions);
}

bool GadroGenerator::WriteCbeStaplFileForDatas(const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(templateFile, deviceTargetId, &gadroWriteStaplDataBlocks);
}

bool GadroGenerator::WriteCbeStaplFileForProcedures(const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(templateFile, deviceTargetId, &gadroWriteStaplProcedures);
}

bool GadroGenerator::WriteCbeStaplFileForCRC(const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(templateFile, deviceTargetId, &gadroWriteStaplFileCRC);
}
