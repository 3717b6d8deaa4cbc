#pragma once
// The facts of the single-device writer's conditions (template/NodeConditions.h): what the prepared
// device data and the configuration say of the device being written.
#include <xercesc/util/XercesDefs.hpp>

#include "template/NodeConditions.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class GadroParameterData;
class gadroDOMDoc;
struct gadroArrayState;
struct gadroDeviceProfile;
struct gadroFromState;
struct gadroNvmState;
struct gadroSecurityState;

// The records of one device that its conditions read: the profile, the host's record, and the data
// stages' state (keys and lock, the array bitstream, FROM and NVM data).
struct gadroDeviceRecords {
  const gadroDeviceProfile& profile;
  const GadroParameterData& parameterData;
  const gadroSecurityState& security;
  const gadroArrayState& array;
  const gadroFromState& from;
  const gadroNvmState& nvm;
  bool debug;
};

// The facts of the device as the records stand now (the current NVM module decides the NVM facts).
gadroConditionFacts gadroDeviceFacts(const gadroDeviceRecords& device);
// Whether the element is left out for that device.
bool gadroSkip(xercesc::DOMNode* node, gadroDOMDoc& document, const gadroDeviceRecords& device);
