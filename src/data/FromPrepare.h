#pragma once
// The FROM values of the output file being written.
#include "data/FromState.h"
#include "data/SecurityState.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroParameterMap.h"

// Stores "FromSize", "FromAddressMask" and the images of from.m_fromFilePages ("From", or "From_1"
// on, with an encrypted zero image under "From" when they are encrypted) in store.
GadroErrorCode::GadroError_t GadroPrepareFrom(gadroFromState& from, gadroSecurityState& security, ParameterMap* store);
