#pragma once
// The device key of single-key devices and the process-wide key generator behind it.
#include <cstdint>

// The device key from the four words of the host's "PRG_INT_VALUE": GenerateKeyBytes seeded with
// w1 ^ w0 and w3 ^ w2.
void BuildSingleKey(int32_t w0, int32_t w1, int32_t w2, int32_t w3, unsigned char out[16]);
// 16 bytes from the key generator; a non-zero seed restarts its generator from that value, a zero
// seed continues the process's state.
void GenerateKeyBytes(uint32_t seed1, uint32_t seed2, unsigned char out[16]);
// Forgets the state so that the next GenerateKeyBytes reads its constants from the settings again
// and starts from the initial states.
void gadroResetKeyGenerator();
