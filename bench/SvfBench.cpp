// SVF files of a large die (3,000 map rows of 30 tiles, random array data) against a plain
// sequential write of the same number of bytes to the same place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "output/OutputStream.h"
#include "svf/SvfInputs.h"
#include "template/StoreLookup.h"
#include "template/rpParameter.h"

namespace {

// The records an SVF file is made from, as a generation leaves them.
struct SvfRecords {
  ParameterMap store;
  gadroDeviceProfile profile;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  std::string outputFile;
};

// The large die's core data, random, in the store as a generation leaves it.
void SetUpLargeDie(SvfRecords& die, const std::string& outputFile) {
  die.outputFile = outputFile;
  std::mt19937 random(12345);
  const int rows = 3000, tiles = 30;
  for (int w = 0; w < rows * tiles * 8; ++w) die.array.m_arrayData.AppendBits(random() & 0x3FFFFFF, 26);
  die.array.m_arrayData.Flush();
  for (int w = 0; w < tiles * 8; ++w) die.security.m_rlockPattern.AppendBits(random() & 0x3FFFFFF, 26);
  die.security.m_rlockPattern.Flush();
  gadroSetParameter("NumberOfMapRows", &die.store, std::to_string(rows));
  gadroSetParameter("NumberOfSDTiles", &die.store, std::to_string(tiles));
  gadroSetBufferParameter(true, &die.store, "Data", &die.array.m_arrayData);
  gadroSetBufferParameter(false, &die.store, "rlockPattern", &die.security.m_rlockPattern);
}

// One SVF file, written as a generation's writer thread writes it.
void WriteSvfFile(const SvfRecords& die, const std::string& suffix) {
  svfInputs in;
  svfGatherInputs(in, &die.store, die.profile, die.security, die.from, die.nvm);
  gadroOutputStream file;
  std::string reason;
  gadroOpenOutputFile(file, die.outputFile + "_" + suffix + ".SVF", false, reason);
  svfTextOut out(file);
  svfFileSections(out, in, suffix);
  out.Spill();
}

const std::string kOutput = "/tmp/gadro-svf-bench.stp";

long FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<long>(in.tellg());
}

void BM_SvfLargeDie(benchmark::State& state, const char* suffix) {
  SvfRecords die;
  SetUpLargeDie(die, kOutput);
  const std::string file = kOutput + "_" + suffix + ".SVF";
  for (auto _ : state) WriteSvfFile(die, suffix);
  const long bytes = FileSize(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  std::remove(file.c_str());
}

// The yardstick: the same number of bytes written through a stream in 64 KiB pieces.
void BM_SequentialWrite(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::vector<char> chunk(1 << 16, 'S');
  const std::string file = kOutput + "_plain.bin";
  for (auto _ : state) {
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    for (std::size_t done = 0; done < bytes; done += chunk.size())
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - done)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  std::remove(file.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_SvfLargeDie, EPV, "EPV")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SvfLargeDie, V, "V")->Unit(benchmark::kMillisecond)->UseRealTime();
// Sizes of the EPV and V files of the large die above (checked by the file_MB counters).
BENCHMARK(BM_SequentialWrite)->Arg(61422100)->Arg(31083100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
