#pragma once
// Encrypted FROM images.
#include "data/FromState.h"
#include "data/SecurityState.h"
#include "data/gadroBitBuffer.h"

// Appends the encrypted image to out: per page present in from.m_fromAddressMask a cipher block and a
// tag block, each page on a new chain under key; false without memory for the working key.
bool encryptFrom(gadroSecurityState& security, const gadroFromState& from, gadroBitBuffer& out,
                 const gadroBitBuffer& image, const gadroBitBuffer& key);
