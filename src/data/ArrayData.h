#pragma once
// The array stage: the core data file into the array bitstream and the lock row.
#include <cstddef>
#include <string>

#include "data/ArrayState.h"
#include "data/SecurityState.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterMap.h"

// Reads the core data file by the rows of the die the store describes ("NumberOfMapRows", "RowBits",
// "EncRowBits" as security.m_encryptCore asks) into array.m_arrayData and security.m_rlockPattern,
// and stores "Data", "DataSize", "rlockPattern" and "rlockLength"; eArrayDataError (said with the
// file, line and value at fault) for a file refused.
GadroErrorCode::GadroError_t gadroEncodeArrayData(gadroArrayState& array, gadroSecurityState& security,
                                                  ParameterMap* store, const std::string& coreFileName);

// A positive count of the device data ("NumberOfMapRows", "RowBits", ...) in the store; 0 when the
// die gives none.
size_t gadroDeviceDataCount(const ParameterMap* store, const std::string& name);
