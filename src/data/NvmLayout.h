#pragma once
// How an NVM data file's partitions are laid out in the module streams a program writes. The
// single-device run and the chain builder (GadroCbeInterface::ReadPlainNvmStreams) both lay them
// out here, so a chain device's NVM data are those its own program would carry.
#include <cstdint>

#include "data/NvmModuleData.h"
#include "data/gadroBitBuffer.h"
#include "host/VeskNvm.h"

// Partitions are written in whole pages of this many bytes.
constexpr int kGadroNvmPageBytes = 128;

// The module number's place in a 22-bit NVM address: its two low bits above the 20 address bits.
inline uint32_t gadroNvmModuleBits(int module) { return (static_cast<uint32_t>(module) & 3U) << 20; }

// A partition's length in 32-bit words, counted in whole pages.
inline uint32_t gadroNvmPartitionWords(int32_t size) {
  const uint32_t rounded =
      (static_cast<uint32_t>(size) + kGadroNvmPageBytes - 1) / kGadroNvmPageBytes * kGadroNvmPageBytes;
  return rounded / 4;
}

// Whether the reader's partition can be laid out: a size that is not negative, and its bytes.
inline bool gadroNvmPartitionUsable(const VeskNvmPartitionInfo& info) {
  return info.m_size >= 0 && (info.m_size == 0 || info.m_data != nullptr);
}

// The fields of the NVM streams are appended least significant bit first.
void gadroAppendLsbFirst(gadroBitBuffer& stream, uint32_t value, int bits);

// Appends the plain streams ("NvmAddr", "NvmParSize", "NvmProtect", "NvmData") of the reader's
// partitions to record and completes them; false at a partition that is not usable.
bool gadroAppendPlainNvmStreams(VeskNvmDataHandler& reader, int module, nvmModuleData& record);
