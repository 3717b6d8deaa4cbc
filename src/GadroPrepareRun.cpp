#include "GadroPrepareRun.h"

#include <cstddef>
#include <memory>
#include <string>

#include "data/ArrayData.h"
#include "data/FromMap.h"
#include "data/NvmData.h"
#include "data/Security.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "gadroddf.h"
#include "template/StoreLookup.h"
#include "template/TemplateState.h"
#include "xml/TemplateAhead.h"

using GadroErrorCode::GadroError_t;

GadroError_t gadroPrepareRun(const gadroRunRecords& run, const GadroParameterData& parameterData) {
  // The device profile, read once for the whole run.
  run.profile = gadroReadDeviceProfile();
  run.profile.m_deviceInfo = &parameterData.GetDeviceInfo();
  run.profile.m_smaSupport = parameterData.IsZelvoSMASupport();
  const GadroError_t keys = gadroSetUpKeys(run.security, run.store, parameterData, run.profile);
  if (keys != GadroErrorCode::eSuccess) return keys;

  // The device data sections into the store and the template map; a failure is reported once the
  // template has been chosen, so that the standard and "DevName" are set either way.
  gadroTemplateState& templates = run.templates;
  gadroDdf loader;
  const bool deviceDataLoaded =
      loader.loadDeviceData(templates.m_algoTemplates, run.store, templates.m_versionMapping, run.profile);

  const bool templateChosen = gadroChooseAlgoTemplate(templates, run.profile);

  // The external die name becomes "DevName" once the store is loaded.
  if (!gadroSetParameter(gadroKey::kDevName, run.store, run.profile.m_dieExt)) return GadroErrorCode::eSetParameterError;
  if (!deviceDataLoaded) return GadroErrorCode::eDeviceDataError;
  if (!templateChosen) {
    gadroPrintError("no algorithm template for the STAPL standard %s.\n", gadroTemplateStandard(run.profile));
    return GadroErrorCode::eDeviceDataError;
  }

  // FROM map: regions, page images and extra AES keys.
  if (!parameterData.GetFromMapFileName().empty() &&
      !readFromMap(run.from, run.security, run.store, parameterData.GetFromMapFileName()))
    return GadroErrorCode::eFromMapError;

  // AES keys beyond the design key are programmed under a pass key only.
  if (run.security.m_aesKeys.size() > 1 && !run.security.m_passKey) return GadroErrorCode::ePassKeyRequired;

  // The template is parsed beside the reading of the core and NVM data (the FROM map, read above,
  // is the last input before it that goes through the XML parser).
  templates.m_templateAhead = std::make_shared<gadroTemplateAhead>(templates.m_algoTemplateFile);

  // Core data file: the FPGA array bitstream and the lock pattern.
  if (!parameterData.GetCoreFileName().empty() &&
      gadroEncodeArrayData(run.array, run.security, run.store, parameterData.GetCoreFileName()) != 0)
    return GadroErrorCode::eArrayDataError;

  // One bit-stream record per NVM instance. The store points into the module records, so the
  // vector must never move them.
  const int nvmCount = parameterData.GetNumberOfNvmInst();
  run.nvm.m_nvmModules.reserve(run.nvm.m_nvmModules.size() + static_cast<std::size_t>(nvmCount));
  for (int i = 0; i < nvmCount; ++i) {
    run.nvm.m_nvmModules.emplace_back();
    if (gadroReadNvmData(run.nvm, run.security, run.profile, parameterData, i, parameterData.GetNvmModule(i)) != 0)
      return GadroErrorCode::eNvmDataError;
  }

  // Boundary-scan patterns from the device database and the analog ports of the device data.
  gadroAnalogBsr analog;
  loader.getAnalogOffsets(analog.startOffset, analog.endPortRemain);
  loader.getAnalogBsrList(analog.positions);
  if (!gadroBuildBoundaryScan(run.boundaryScan, run.profile, analog, run.store)) return GadroErrorCode::eParameterError;
  return GadroErrorCode::eSuccess;
}
