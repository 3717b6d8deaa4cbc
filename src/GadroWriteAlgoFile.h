#pragma once
// The files of a generation: the template and its parameters, the split of the FROM pages over
// STAPL files, and each STAPL file written beside its SVF files, from the records the generation
// prepared (GadroPrepareRun.h). The generator composes it; a test builds the records and calls it.
#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"
#include "output/OutputState.h"
#include "template/NodeWriter.h"
#include "template/NodeWriterHooks.h"
#include "template/StaplAssembly.h"
#include "template/TemplateState.h"

class gadroDOMDoc;

// The records the files are written from, as the generator holds them.
struct gadroWriteRecords {
  gadroTemplateState& templates;
  const gadroDeviceProfile& profile;
  ParameterMap*& store;     // the current store (in chain mode the device's, switched by the chain writer)
  ParameterMap* fileStore;  // the store of the file as a whole, which receives "FileCRC"
  gadroSecurityState& security;
  gadroArrayState& array;
  gadroFromState& from;
  gadroNvmState& nvm;
  gadroOutputState& output;
  const GadroParameterData& parameterData;  // the generation's copy of the host's record
  bool debug;
  gadroNodeWriterHooks* hooks;  // the chain writer's; null for a single device
};

// The STAPL files of the run, each with its SVF files, through the template, output and SVF stages.
GadroErrorCode::GadroError_t gadroWriteAlgoFile(const gadroWriteRecords& run, const GadroParameterData& parameterData);
// The section writers' view of the records for one template document (template/StaplAssembly.h).
gadroStaplWriter gadroSectionWriter(const gadroWriteRecords& run, gadroDOMDoc& document);
// The node writer over the records, their current store and hooks (template/NodeWriter.h).
gadroNodeWriter gadroMakeNodeWriter(const gadroWriteRecords& run);
