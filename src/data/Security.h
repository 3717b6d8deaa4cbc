#pragma once
// The security stage: the host record's keys and security choices into the security state, and the
// security values of the template from it.
#include <string>

#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterMap.h"

// 16 bytes from the first 32 characters; missing or non-hexadecimal characters count 0.
void KeyTextToBytes(const std::string& text, unsigned char out[16]);

// The record's key material and security flags into security: the lock bits, the pass key, the
// design key, the encryption flags and, on an ARM part, its core variant ("NotM7", "NotM1" into
// store) and a single-key device's key. eOutOfMemory when a key block cannot be had,
// eDeviceKeyError when "PRG_INT_VALUE" is missing (it has said so).
GadroErrorCode::GadroError_t gadroSetUpKeys(gadroSecurityState& security, ParameterMap* store,
                                            const GadroParameterData& record, const gadroDeviceProfile& profile);

// Whether NVM instance index of the record is written encrypted (always on a single-key device).
bool IsNvmEncrypted(const gadroSecurityState& security, const gadroDeviceProfile& profile,
                    const GadroParameterData& record, int index);

// Whether an output file of this run holds key material (a pass key or a design key; a single-key
// device's program never carries its design key).
bool gadroOutputHoldsKeys(const gadroSecurityState& security, const gadroDeviceProfile& profile, bool svfFile);

// The template's security values ("Security", "UKEY", "DMK", "KDATA", "ULOCK", ...) into store;
// false when one cannot be stored or the security setting lacks its pass key.
bool gadroSetSecurityParameter(gadroSecurityState& security, const gadroDeviceProfile& profile, ParameterMap* store,
                               const GadroParameterData& record);
