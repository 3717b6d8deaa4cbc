#pragma once
// The working key of the security state: loaded from one key buffer for the time of one use, and
// the check block that proves a key without showing it.
#include "data/SecurityState.h"
#include "data/gadroBitBuffer.h"

// Loads security.m_aesKey from a key buffer by the block rule; false without memory.
bool loadAesKey(gadroSecurityState& security, const gadroBitBuffer& key);
// Releases the working key; its block is wiped before it goes back to the heap.
void deleteAesKey(gadroSecurityState& security);
// Appends the key's check block ("KDATA"): 16 zero bytes encrypted under the key; false without
// memory. The working key is released afterwards.
bool getKData(gadroSecurityState& security, gadroBitBuffer& out, const gadroBitBuffer& key);
