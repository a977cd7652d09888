// The presentation step at a whole factor: every row of the dialog frame changed, converted into
// a 640N x 480N window-sized buffer (each pixel an N x N block), against a memcpy of that much
// output (the floor any presenter of a new scaled frame pays), at N = 1, 2 and 3.
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench_parts.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "program_frames.h"

namespace fp::bench {

namespace {

std::size_t scaled_pixels(std::int32_t scale) {
  return static_cast<std::size_t>(kWidth) * kHeight * static_cast<std::size_t>(scale * scale);
}

// A window surface in memory that takes the rows at the factor, as an XRGB8888 one does.
class ScaledTarget : public PresentTarget {
 public:
  explicit ScaledTarget(std::int32_t scale) : scale_(scale), pixels_(scaled_pixels(scale)) {}
  DirectRows direct_rows(std::int32_t, std::int32_t) override {
    return {pixels_.data(), static_cast<std::size_t>(kWidth * scale_), false, scale_};
  }
  void show_rows(const std::uint32_t*, std::span<const RowSpan> changed) override {
    benchmark::DoNotOptimize(changed.data());
    benchmark::ClobberMemory();
  }
  void deliver_input(Runtime&) override {}

 private:
  std::int32_t scale_;
  std::vector<std::uint32_t> pixels_;
};

void full_step(benchmark::State& state, const std::vector<std::uint8_t>& frame,
               std::int32_t scale) {
  open_program_screen();
  Runtime& rt = runtime();
  rt.screen.pixels = frame;
  ScaledTarget target(scale);
  Presenter presenter;
  presenter.step(rt, target);
  for (auto _ : state) {
    {
      // The last pixel of every row: memcmp reads each whole row before it finds the change.
      std::lock_guard lock(rt.lock.frame_mutex);
      for (std::int32_t y = 0; y < kHeight; ++y)
        rt.screen.pixels[static_cast<std::size_t>(y) * kWidth + kWidth - 1] ^= 1;
      mark_rows_changed(rt, 0, kHeight - 1);
    }
    presenter.step(rt, target);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scaled_pixels(scale) * 4));
}

void memcpy_output(benchmark::State& state, std::int32_t scale) {
  const std::vector<std::uint32_t> from(scaled_pixels(scale), 0x00AAAAAA);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size() * 4));
}

}  // namespace

void register_scale(const Frames& f) {
  for (const std::int32_t scale : {1, 2, 3}) {
    const std::string n = std::to_string(scale);
    benchmark::RegisterBenchmark(("scale/full_step/" + n).c_str(), full_step, f.dialog, scale)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("scale/memcpy_output/" + n).c_str(), memcpy_output, scale)
        ->UseRealTime();
  }
}

}  // namespace fp::bench
