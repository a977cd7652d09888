// The presentation step (lock, find changed rows, convert, hand to the window) on a dialog
// frame, with a target that drops the rows and with an SDL window surface (the offscreen driver
// unless SDL_VIDEODRIVER names another, x11 under Xvfb), against memcmp of the frame with the
// last shown one and against the driver's own update of the window.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "bench_parts.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "platform/backends/sdl/sdl_surface.h"
#include "program_frames.h"

namespace fp::bench {

namespace {

class NullTarget : public PresentTarget {
 public:
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    benchmark::DoNotOptimize(rgb);
    benchmark::DoNotOptimize(changed.data());
  }
  void deliver_input(Runtime&) override {}
};

// A window of the program's size; its surface takes the rows as the window back-end's do.
class SdlWindow {
 public:
  SdlWindow() {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window_ = SDL_CreateWindow("fontpick_bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (window_ != nullptr) surface_ = SDL_GetWindowSurface(window_);
  }
  ~SdlWindow() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  SDL_Window* window() const { return window_; }
  SDL_Surface* surface() const { return surface_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
};

class SurfaceTarget : public PresentTarget {
 public:
  explicit SurfaceTarget(const SdlWindow& window) : window_(window) {}
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    DirectRows rows = surface_rows(*window_.surface(), width, height);
    rows.fresh = rows.base != nullptr && !filled_;
    filled_ = filled_ || rows.base != nullptr;
    return rows;
  }
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    if (rgb == nullptr) {
      span_rects(changed, kWidth, rects_);
    } else if (!copy_rows_to_surface(*window_.surface(), rgb, kWidth, kHeight, changed, rects_)) {
      return;
    }
    SDL_UpdateWindowSurfaceRects(window_.window(), rects_.data(), static_cast<int>(rects_.size()));
  }
  void deliver_input(Runtime&) override {}

 private:
  const SdlWindow& window_;
  std::vector<SDL_Rect> rects_;
  bool filled_ = false;
};

enum class Change { unchanged, band, full, palette };

// Redraws the frame as the program does (every row marked) with the given change applied.
void redraw(Runtime& rt, Change change, std::uint8_t flip) {
  std::lock_guard lock(rt.lock.frame_mutex);
  auto touch = [&](std::int32_t first, std::int32_t last) {
    // The last pixel of each row: memcmp reads the whole row before it finds the change.
    for (std::int32_t y = first; y <= last; ++y) {
      rt.screen.pixels[static_cast<std::size_t>(y) * kWidth + kWidth - 1] ^= flip;
    }
  };
  switch (change) {
    case Change::unchanged:
      break;
    case Change::band:
      touch(200, 215);
      break;
    case Change::full:
      touch(0, kHeight - 1);
      break;
    case Change::palette:  // a real change of one entry: every row is recoloured
      rt.screen.palette[255].r ^= flip;
      rt.screen.palette_changed = true;
      break;
  }
  mark_rows_changed(rt, 0, kHeight - 1);
}

void present(benchmark::State& state, const std::vector<std::uint8_t>& frame, Change change,
             bool window) {
  open_program_screen();
  Runtime& rt = runtime();
  rt.screen.pixels = frame;
  std::unique_ptr<SdlWindow> sdl;
  std::unique_ptr<PresentTarget> target;
  if (window) {
    sdl = std::make_unique<SdlWindow>();
    if (sdl->surface() == nullptr) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    target = std::make_unique<SurfaceTarget>(*sdl);
  } else {
    target = std::make_unique<NullTarget>();
  }
  Presenter presenter;
  presenter.step(rt, *target);  // the first step shows everything
  const std::uint8_t flip = 1;  // keeps the interface's indices below 16
  for (auto _ : state) {
    redraw(rt, change, flip);  // a few hundred nanoseconds: part of what each step meets
    presenter.step(rt, *target);
  }
}

// Idle on the main screen: ten main-loop frames (10 ms of them) and the step that presents
// them, as the program marks its rows. With frame/main_loop it gives the idle step's cost.
void idle_period(benchmark::State& state) {
  open_program_screen();
  const MainScreen screen = start_main_screen();
  NullTarget target;
  Presenter presenter;
  main_loop_frame(screen);
  presenter.step(runtime(), target);
  for (auto _ : state) {
    for (int frame = 0; frame < 10; ++frame) main_loop_frame(screen);
    presenter.step(runtime(), target);
  }
}

void memcmp_frame(benchmark::State& state, const std::vector<std::uint8_t>& frame) {
  const std::vector<std::uint8_t> shown = frame;
  for (auto _ : state) {
    int differ = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      const auto offset = static_cast<std::size_t>(y) * kWidth;
      differ |= std::memcmp(frame.data() + offset, shown.data() + offset, kWidth);
    }
    benchmark::DoNotOptimize(differ);
  }
}

// The driver's own part: the window surface shown to the display, all of it or one band.
void driver_update(benchmark::State& state, std::int32_t rows) {
  SdlWindow sdl;
  if (sdl.surface() == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const SDL_Rect rect{0, rows == kHeight ? 0 : 200, kWidth, rows};  // the band: rows 200-215
  for (auto _ : state) SDL_UpdateWindowSurfaceRects(sdl.window(), &rect, 1);
}

// The same after writing a new frame into the surface: what any presenter of a changed frame
// pays at least (the display then reads pixels that are not in its caches).
void driver_write_and_update(benchmark::State& state) {
  SdlWindow sdl;
  SDL_Surface* surface = sdl.surface();
  if (surface == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<std::uint8_t> frames[2];
  for (int i = 0; i < 2; ++i) {
    frames[i].assign(static_cast<std::size_t>(surface->pitch) * surface->h,
                     static_cast<std::uint8_t>(0x40 * (i + 1)));
  }
  int which = 0;
  for (auto _ : state) {
    std::memcpy(surface->pixels, frames[which].data(), frames[which].size());
    which ^= 1;
    SDL_UpdateWindowSurface(sdl.window());
  }
}

}  // namespace

void register_present(const Frames& f) {
  struct Kind {
    const char* name;
    Change change;
  };
  const Kind kinds[] = {{"unchanged", Change::unchanged},
                        {"band16", Change::band},
                        {"full", Change::full},
                        {"palette", Change::palette}};
  for (bool window : {false, true}) {
    for (const Kind& k : kinds) {
      const std::string name =
          std::string(window ? "present/sdl_window/" : "present/null_target/") + k.name;
      benchmark::RegisterBenchmark(name.c_str(), present, f.dialog, k.change, window)
          ->UseRealTime();
    }
  }
  benchmark::RegisterBenchmark("present/memcmp_frame", memcmp_frame, f.dialog);
  benchmark::RegisterBenchmark("present/null_target/idle_period", idle_period);
  benchmark::RegisterBenchmark("present/driver_update_full", driver_update, kHeight)->UseRealTime();
  benchmark::RegisterBenchmark("present/driver_update_band16", driver_update, 16)->UseRealTime();
  benchmark::RegisterBenchmark("present/driver_write_and_update_full", driver_write_and_update)
      ->UseRealTime();
}

}  // namespace fp::bench
