// What FALA=AUTO costs at the start: looking through every process of the
// machine for a screen reader, and Speakup's switch.
#include <benchmark/benchmark.h>

#include "speech/reader.h"

namespace {
void BM_AutoDetection(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ChooseSpeechMode("AUTO"));
}
BENCHMARK(BM_AutoDetection)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
