#pragma once
// A chain device's template setup, and the five section kinds of a chain file.
#include <functional>
#include <string>

#include "chain/ChainState.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"
#include "template/StaplAssembly.h"

struct gadroTemplateState;

// Registers the device store and makes it current (current: the writer's current store), loads the
// device's data under its names (deviceInfo) into it and templates, stores "sCbeAlgoTemplate",
// "DevName" and "DeviceIntName", and reads the template's exit codes and parameters. False when the
// device is not described, its data or template cannot be read, or a store fails.
bool ReadXMLfile(gadroChainState& chain, ParameterMap*& current, gadroTemplateState& templates,
                 const GadroDeviceInfo* deviceInfo, ParameterMap* deviceStore);

// The section writers' view of the generator for one template document (template/StaplAssembly.h).
using cbeSectionWriterFor = std::function<gadroStaplWriter(gadroDOMDoc&)>;

// Each opens the template, writes its section kind for the device (the chain record's device index
// becomes the target ID) through the section writer that sections gives, and releases the template.
bool WriteCbeStaplFileForNotes(gadroChainState& chain, const cbeSectionWriterFor& sections,
                               const std::string& templateFile, int deviceTargetId);
bool WriteCbeStaplFileForActions(gadroChainState& chain, const cbeSectionWriterFor& sections,
                                 const std::string& templateFile, int deviceTargetId);
bool WriteCbeStaplFileForDatas(gadroChainState& chain, const cbeSectionWriterFor& sections,
                               const std::string& templateFile, int deviceTargetId);
bool WriteCbeStaplFileForProcedures(gadroChainState& chain, const cbeSectionWriterFor& sections,
                                    const std::string& templateFile, int deviceTargetId);
bool WriteCbeStaplFileForCRC(gadroChainState& chain, const cbeSectionWriterFor& sections,
                             const std::string& templateFile, int deviceTargetId);
