// The benchmarks' entry point: each part registers its benchmarks here, so that frames that
// take set-up (a captured dialog frame) are made once, before any benchmark runs.
#include <benchmark/benchmark.h>

#include "bench_parts.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const fp::bench::Frames frames = fp::bench::make_frames();
  fp::bench::register_convert(frames);
  fp::bench::register_present(frames);
  fp::bench::register_program(frames);
  fp::bench::register_scale(frames);
#ifdef FONTPICK_BENCH_PEER
  fp::bench::register_peer(frames);
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
