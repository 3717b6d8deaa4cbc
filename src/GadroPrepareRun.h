#pragma once
// What one generation reads before it writes a file, each stage into its own record: the device
// profile, the keys, the device data and its template, the FROM map, the core array, the NVM data
// and the boundary-scan pattern, in that order. The generator composes it with the writing of the
// files (GadroWriteAlgoFile.cpp); a test builds the records and calls it alone.
#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/BoundaryScan.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"
#include "template/TemplateState.h"

// The records a generation prepares, as the generator holds them.
struct gadroRunRecords {
  gadroTemplateState& templates;
  gadroDeviceProfile& profile;
  ParameterMap* store;
  gadroSecurityState& security;
  gadroArrayState& array;
  gadroFromState& from;
  gadroNvmState& nvm;
  gadroBoundaryScan& boundaryScan;
};

// Fills the records from the host's record and configuration. The first step that fails gives the
// result, with the records as far as the steps before it (and the failed one) filled them; the
// profile points at parameterData's device record, which must outlive it.
GadroErrorCode::GadroError_t gadroPrepareRun(const gadroRunRecords& run, const GadroParameterData& parameterData);
