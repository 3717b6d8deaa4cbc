// Device key of single-key devices: two 16-bit multiply-with-carry generators whose constants belong
// to the device family's key scheme and come from the host settings.
#include "data/SingleKey.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "config/gadroConfig.h"
#include "frame/gadroMessage.h"

namespace {
struct MwcState {
  bool loaded = false;
  uint32_t multiplierZ = 0;
  uint32_t multiplierW = 0;
  uint32_t z = 0;
  uint32_t w = 0;
};

// One generator state per process, continued from call to call. Generations on other threads
// build keys too: a key is drawn whole under the lock, so no call sees another's half-updated state.
MwcState g_mwc;
std::mutex g_mwcMutex;

// Two unsigned decimal numbers; false when the text does not hold exactly two.
bool parseTwo(const char* text, uint32_t& first, uint32_t& second) {
  uint32_t values[2];
  const char* cursor = text;
  for (uint32_t& value : values) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(cursor, &end, 10);
    if (end == cursor || errno != 0 || parsed > 0xFFFFFFFFULL) return false;
    value = static_cast<uint32_t>(parsed);
    cursor = end;
  }
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor != '\0') return false;
  first = values[0];
  second = values[1];
  return true;
}

void loadPair(const char* name, const char* fallback, uint32_t& first, uint32_t& second) {
  const char* text = gadroDefGet(name);
  if (text != nullptr && parseTwo(text, first, second)) return;
  if (text != nullptr) gadroPrintError("\"%s\" must hold two decimal numbers; using \"%s\".\n", name, fallback);
  parseTwo(fallback, first, second);
}

void loadConstants() {
  if (g_mwc.loaded) return;
  loadPair("SINGLE_KEY_MWC_MULTIPLIERS", "36969 18000", g_mwc.multiplierZ, g_mwc.multiplierW);
  loadPair("SINGLE_KEY_MWC_STATES", "362436069 521288629", g_mwc.z, g_mwc.w);
  g_mwc.loaded = true;
}
}  // namespace

void GenerateKeyBytes(uint32_t seed1, uint32_t seed2, unsigned char out[16]) {
  std::lock_guard<std::mutex> lock(g_mwcMutex);
  loadConstants();
  if (seed1 != 0) g_mwc.z = seed1;
  if (seed2 != 0) g_mwc.w = seed2;
  for (int r = 0; r < 4; ++r) {
    g_mwc.z = g_mwc.multiplierZ * (g_mwc.z & 0xFFFFU) + (g_mwc.z >> 16);
    g_mwc.w = g_mwc.multiplierW * (g_mwc.w & 0xFFFFU) + (g_mwc.w >> 16);
    const uint32_t word = (g_mwc.z << 16) | (g_mwc.w & 0xFFFFU);
    for (int b = 0; b < 4; ++b) out[4 * r + b] = static_cast<unsigned char>(word >> (8 * b));
  }
}

void BuildSingleKey(int32_t w0, int32_t w1, int32_t w2, int32_t w3, unsigned char out[16]) {
  GenerateKeyBytes(static_cast<uint32_t>(w1 ^ w0), static_cast<uint32_t>(w3 ^ w2), out);
}

void gadroResetKeyGenerator() {
  std::lock_guard<std::mutex> lock(g_mwcMutex);
  g_mwc = MwcState();
}
