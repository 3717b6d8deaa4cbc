#pragma once
// The header parameters of a single-device program and the template's exit codes, into the store.
#include "gadro/GadroParameterMap.h"

class GadroDeviceInfo;
class gadroBitBuffer;
class gadroDOMDoc;
struct gadroDeviceProfile;
struct gadroTemplateState;

// The program, device, package, design, date, checksum and grade values of the header.
// The device is named by the profile's external die name, or without one by the host's device name.
bool gadroSetupHeaderParameters(ParameterMap* store, const GadroDeviceInfo& device, const gadroDeviceProfile& profile,
                                const gadroTemplateState& templates, const gadroBitBuffer& arrayData);
// The ecName/ecValue pairs of the template; false when the ecName, ecValue and ecMessage lists differ
// in length, or a value is refused.
bool gadroGetExitCodeFromTemplate(gadroDOMDoc& document, ParameterMap* store);
