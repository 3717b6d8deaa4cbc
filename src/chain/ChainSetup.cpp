// A chain device's template setup, and the five section kinds the chain builder asks for.
#include "chain/ChainSetup.h"

#include <memory>

#include "chain/ChainDeviceTables.h"
#include "gadro/GadroParameterKeys.h"
#include "gadroddf.h"
#include "template/HeaderParameters.h"
#include "template/StoreLookup.h"
#include "template/TemplateParameters.h"
#include "template/TemplateState.h"
#include "xml/gadroDOMDoc.h"

bool ReadXMLfile(gadroChainState& chain, ParameterMap*& current, gadroTemplateState& templates,
                 const GadroDeviceInfo* deviceInfo, ParameterMap* deviceStore) {
  // Registered first, so that every store handed in is the chain's whatever the outcome.
  if (!SetMapParameter(chain, current, deviceStore)) return false;
  // Without a device description there is nothing to resolve the device against.
  if (deviceInfo == nullptr) return false;

  bool loaded = false;
  bool intNameStored = false;
  {
    const cbeDeviceTables tables(*deviceInfo);
    // This device's profile, under its names.
    const gadroDeviceProfile profile = gadroReadDeviceProfile();
    templates.m_algoTemplates.clear();
    gadroDdf loader;
    loaded = loader.loadDeviceData(templates.m_algoTemplates, current, templates.m_versionMapping, profile);

    // A device whose data name no template for its standard cannot be written.
    if (loaded) loaded = gadroChooseAlgoTemplate(templates, profile);
    if (loaded) gadroSetParameter(gadroKey::kCbeAlgoTemplate, deviceStore, templates.m_algoTemplateFile);

    const bool devNameStored = gadroSetParameter(gadroKey::kDevName, deviceStore, profile.m_dieExt);
    intNameStored = devNameStored && gadroSetParameter(gadroKey::kDeviceIntName, deviceStore, profile.m_dieInt);
  }

  if (!loaded || !intNameStored) return false;
  const std::unique_ptr<gadroDOMDoc> document = gadroOpenAlgoTemplate(templates.m_algoTemplateFile);
  const bool exitCodesRead = gadroGetExitCodeFromTemplate(*document, current);
  const bool parametersRead = gadroGetParameterFromTemplate(*document, current);
  return exitCodesRead && parametersRead;
}

namespace {
// One section kind of a chain file: the template opened for the call, the writer run for the device.
bool gadroCbeWriteSection(gadroChainState& chain, const cbeSectionWriterFor& sections, const std::string& templateFile,
                          int deviceTargetId, bool (*writer)(const gadroStaplWriter&)) {
  chain.m_cbeDeviceIndex = deviceTargetId;
  const std::unique_ptr<gadroDOMDoc> document = gadroOpenAlgoTemplate(templateFile);
  gadroStaplWriter sectionWriter = sections(*document);
  // The chain store holds the values of the file as a whole ("FileCRC"), whichever store is current.
  sectionWriter.fileStore = chain.ChainStore();
  return writer(sectionWriter);
}
}  // namespace

bool WriteCbeStaplFileForNotes(gadroChainState& chain, const cbeSectionWriterFor& sections,
                               const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(chain, sections, templateFile, deviceTargetId, &gadroWriteStaplNotes);
}

bool WriteCbeStaplFileForActions(gadroChainState& chain, const cbeSectionWriterFor& sections,
                                 const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(chain, sections, templateFile, deviceTargetId, &gadroWriteStaplActions);
}

bool WriteCbeStaplFileForDatas(gadroChainState& chain, const cbeSectionWriterFor& sections,
                               const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(chain, sections, templateFile, deviceTargetId, &gadroWriteStaplDataBlocks);
}

bool WriteCbeStaplFileForProcedures(gadroChainState& chain, const cbeSectionWriterFor& sections,
                                    const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(chain, sections, templateFile, deviceTargetId, &gadroWriteStaplProcedures);
}

bool WriteCbeStaplFileForCRC(gadroChainState& chain, const cbeSectionWriterFor& sections,
                             const std::string& templateFile, int deviceTargetId) {
  return gadroCbeWriteSection(chain, sections, templateFile, deviceTargetId, &gadroWriteStaplFileCRC);
}
