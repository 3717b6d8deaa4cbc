#pragma once
// The NVM stage: the record's NVM data files into the NVM state, and one module's streams into the
// parameter store for the template's "NVM_MODULE" loop.
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"

// Reads NVM instance index of the record (module number module) into nvm.m_nvmModules[index], plain
// or encrypted under the first AES key of security as IsNvmEncrypted decides.
GadroErrorCode::GadroError_t gadroReadNvmData(gadroNvmState& nvm, gadroSecurityState& security,
                                              const gadroDeviceProfile& profile, const GadroParameterData& record,
                                              int index, int module);

// Makes module moduleIndex the current one and stores its partition count, instance and streams;
// false for a module without partitions or a value that cannot be stored.
bool insertNvmParameters(gadroNvmState& nvm, ParameterMap* store, const GadroParameterData& record, int moduleIndex);

// Whether some module holds NVM data in that form (encrypted or plain).
bool gadroAnyNvmInForm(const gadroNvmState& nvm, bool encrypted);
