// Palette conversion of a whole 640 x 480 frame: ours, the plain table loop, SDL's own
// INDEX8 -> XRGB8888 blit, and a memcpy of the 1.2 MB output (the floor).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "bench_parts.h"
#include "platform/present/palette_convert.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "program_frames.h"

namespace fp::bench {

namespace {

// 307200 pixels; the cast makes the multiplication run in size_t.
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
using Lut = std::array<std::uint32_t, 256>;
using ConvertFn = void (*)(const std::uint8_t*, std::uint32_t*, std::size_t, const Lut&);

// Packs each colour with red highest and the top byte zero: r 0x12, g 0x34, b 0x56 becomes
// 0x00123456.
Lut lut_of(const Palette& palette) {
  Lut lut;
  for (std::size_t i = 0; i < lut.size(); ++i) {
    const Rgb& c = palette[i];
    lut[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  return lut;
}

// Row by row, as the presenter converts.
void convert_frame(benchmark::State& state, ConvertFn convert,
                   const std::vector<std::uint8_t>& frame, const Lut& lut) {
  // Allocated outside the timed loop, so that only the conversion is measured.
  std::vector<std::uint32_t> out(kPixels);
  for (auto _ : state) {
    for (std::int32_t y = 0; y < kHeight; ++y) {
      const auto offset = static_cast<std::size_t>(y) * kWidth;
      convert(frame.data() + offset, out.data() + offset, kWidth, lut);
    }
    // Together these two keep the compiler from dropping writes that nothing reads.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Counts output bytes, four per pixel, as the other benchmarks here do, so their rates compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}

void sdl_blit(benchmark::State& state, const std::vector<std::uint8_t>& frame, const Lut& lut) {
  // SDL wants a writable pointer and uses this buffer in place, so the copy has to outlive src.
  std::vector<std::uint8_t> pixels = frame;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 8, kWidth,
                                                        SDL_PIXELFORMAT_INDEX8);
  // In SDL this format is 32 bits with an unused top byte, the same layout as the table's entries.
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (src == nullptr || dst == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::array<SDL_Color, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Undoes the packing of lut_of: each shift brings one channel to the low byte and the cast
    // drops the rest.
    colours[i] = {static_cast<Uint8>(lut[i] >> 16), static_cast<Uint8>(lut[i] >> 8),
                  static_cast<Uint8>(lut[i]), 255};
  }
  SDL_SetPaletteColors(src->format->palette, colours.data(), 0, 256);
  SDL_BlitSurface(src, nullptr, dst, nullptr);  // SDL builds its colour map on the first blit
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// Both buffers are filled on construction, so the first touch of their memory falls outside the
// timing.
void memcpy_output(benchmark::State& state) {
  std::vector<std::uint32_t> a(kPixels, 0x00AAAAAA);
  std::vector<std::uint32_t> b(kPixels);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kPixels * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}

}  // namespace

Frames make_frames() {
  Frames frames;
  // A fixed seed gives the same frame on every run, which keeps results comparable.
  std::mt19937 rng(2024);
  frames.random.resize(kPixels);
  for (auto& p : frames.random) p = static_cast<std::uint8_t>(rng());
  frames.dialog = capture_dialog_frame(kBlockSample);
  // Each table is taken right after its own capture, because the runtime has one current palette
  // and the next capture may change it.
  frames.lut = lut_of(runtime().screen.palette);
  frames.dialog_bmp = capture_dialog_frame(kBmpSample);
  frames.bmp_lut = lut_of(runtime().screen.palette);
  // convert_frame reads kPixels bytes without checking the size; the resize fills what is missing
  // with index 0.
  frames.dialog.resize(kPixels);  // a frame that could not be drawn still has a size
  frames.dialog_bmp.resize(kPixels);
  return frames;
}

// Registers four converters for each of three frames, with names such as convert/ours/random, and
// one memcpy that needs no frame. Nothing is timed until the registered benchmarks are run.
void register_convert(const Frames& f) {
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* frame;
    const Lut* lut;
  };
  // A frame's indices mean the right colours only with the palette of their own capture, so
  // dialog_bmp is paired with bmp_lut.
  const Case cases[] = {{"random", &f.random, &f.lut},
                        {"dialog", &f.dialog, &f.lut},
                        {"dialog_bmp", &f.dialog_bmp, &f.bmp_lut}};
  for (const Case& c : cases) {
    const std::string suffix = std::string("/") + c.name;
    benchmark::RegisterBenchmark(("convert/ours" + suffix).c_str(), convert_frame, convert_row,
                                 *c.frame, *c.lut);
    benchmark::RegisterBenchmark(("convert/plain_loop" + suffix).c_str(), convert_frame,
                                 palette_convert::plain, *c.frame, *c.lut);
    benchmark::RegisterBenchmark(("convert/table4" + suffix).c_str(), convert_frame,
                                 palette_convert::table, *c.frame, *c.lut);
    benchmark::RegisterBenchmark(("convert/sdl_blit" + suffix).c_str(), sdl_blit, *c.frame, *c.lut);
  }
  benchmark::RegisterBenchmark("convert/memcpy_output", memcpy_output);
}

}  // namespace fp::bench
