// The compressed array encoder against the plain window scan, on bitstream-like data.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "CompressOracle.h"
#include "output/CompressedString.h"

namespace {

// Long zero runs with sparse set bits, as in an FPGA array bitstream.
const std::vector<unsigned char>& Bitstream() {
  static const std::vector<unsigned char> data = [] {
    std::mt19937 random(42);
    std::vector<unsigned char> out(2u << 20, 0);
    for (auto& b : out)
      if (random() % 40 == 0) b = static_cast<unsigned char>(1u << (random() % 8));
    return out;
  }();
  return data;
}

void BM_Encoder(benchmark::State& state) {
  const auto& data = Bitstream();
  for (auto _ : state) {
    CompressedString encoder(CompressedString::CapacityHint(static_cast<uint32_t>(data.size() * 8)));
    benchmark::DoNotOptimize(encoder.Encode(data.data(), static_cast<int>(data.size())).size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_PlainScan(benchmark::State& state) {
  const auto& data = Bitstream();
  for (auto _ : state) benchmark::DoNotOptimize(compress_oracle::Encode(data).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(BM_Encoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
