// The program's frames from one source, built natively and for the browser, so that the two
// builds' frames compare as code: only the frames are timed, not the page's timer or Asyncify's
// unwinding and rewinding around them.
//
// Each frame is a frame of the program's loops (bench/program_frames.h) and its sleep_ms(1),
// which a back-end of the loop's own answers: a virtual clock that moves 1 ms, and every 10 ms
// the shared presentation step into RGBA rows, as the page's canvas back-end takes them. Its
// files are looked at as each build's real back-end has them looked at: natively every frame
// (the program stats the previewed file), in the browser build through the page's count of
// changes, which nothing moves here.
//
// Usage: fontpick_frame_loop STATE FRAMES [PACE_MS]. STATE is none (an empty frame: the
// timing's own cost), main (the idle main screen), block (the dialog previewing the block
// file) or bmp (the dialog previewing the BMP). Prints the µs of one frame and a digest of the
// screen it ends on. Without PACE_MS the frames run back to back, FRAMES of them timed after
// as many again; with it, each frame is timed alone and followed by PACE_MS of real sleep, so
// that its data cools as the program's does (the page's timer gives about 4 ms). In the
// browser build the same program is bench/frame_loop.html, whose main
// bench/web/browser_bench.mjs calls.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "../program_frames.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"

namespace fp::bench {
namespace {

constexpr std::int32_t kStepPeriodMs = 10;  // every back-end's presentation period

class LoopBackend final : public Backend, public PresentTarget {
 public:
  bool start(Runtime& rt) override {
    rt_ = &rt;
    rgba_.assign(
        static_cast<std::size_t>(rt.screen.width) * static_cast<std::size_t>(rt.screen.height), 0);
    fresh_ = true;
    return true;
  }
  void stop() override { rt_ = nullptr; }
  void sleep_ms(std::int32_t ms) override {
    now_ms_ += ms;
    if (rt_ != nullptr && now_ms_ - last_step_ms_ >= kStepPeriodMs) {
      last_step_ms_ = now_ms_;
      presenter_.step(*rt_, *this);
    }
  }
  double now_seconds() override { return static_cast<double>(now_ms_) / 1000.0; }
  std::optional<std::uint64_t> file_tree_version() override {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    return std::nullopt;
#endif
  }

  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    if (rt_ == nullptr || width != rt_->screen.width || height > rt_->screen.height) return {};
    const bool fresh = fresh_;
    fresh_ = false;
    return {rgba_.data(), static_cast<std::size_t>(width), fresh, 1, true};
  }
  // Where the page puts the rows into its canvas: the browser's own work, left out.
  void show_rows(const std::uint32_t*, std::span<const RowSpan>) override {}
  void deliver_input(Runtime&) override {}

 private:
  Runtime* rt_ = nullptr;
  Presenter presenter_;
  std::vector<std::uint32_t> rgba_;
  bool fresh_ = true;
  std::int64_t now_ms_ = 1000;
  std::int64_t last_step_ms_ = 1000;
};

// A screen in memory with the loop's back-end under it.
void open_loop_screen() {
  open_program_screen("none");  // in no build's list: the screen stays in memory
  Runtime& rt = runtime();
  rt.backend = std::make_unique<LoopBackend>();
  rt.backend->start(rt);
}

using Clock = std::chrono::steady_clock;
using Frame = std::function<void()>;

// A frame that draws nothing, on a fresh screen.
Frame empty_frames() {
  open_loop_screen();
  return [] {};
}

// The idle main screen's frame.
Frame main_screen_frames() {
  open_loop_screen();
  return [screen = start_main_screen()] {
    main_loop_frame(screen);
    sleep_ms(1);
    (void)read_key();
  };
}

// The dialog's frame, previewing file.
Frame dialog_frames(const char* file) {
  open_loop_screen();
  const MainScreen screen = start_main_screen();
  main_loop_frame(screen);
  auto dialog = std::make_shared<Dialog>(open_dialog());
  dialog->text = file;
  return [dialog] {
    dialog_frame(*dialog);
    sleep_ms(1);
  };
}

double back_to_back(const Frame& frame, std::int64_t frames) {
  for (std::int64_t i = 0; i < frames; ++i) frame();
  const auto start = Clock::now();
  for (std::int64_t i = 0; i < frames; ++i) frame();
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  return spent.count() / static_cast<double>(frames);
}

// FNV-1a of the screen's palette indices: the two builds' frames must end on the same picture.
std::uint64_t screen_digest() {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : runtime().screen.pixels) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace
}  // namespace fp::bench

// Each frame timed alone, with pace_ms of real sleep after it (in the page the browser's timer,
// through Asyncify, for which this function and main are rewritten, the frames not).
extern "C" [[gnu::noinline]] double fontpick_frame_loop_paced(const fp::bench::Frame* frame,
                                                              long long frames, int pace_ms) {
  using fp::bench::Clock;
  for (long long i = 0; i < 100; ++i) (*frame)();
  std::chrono::duration<double, std::micro> spent{};
  for (long long i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    (*frame)();
    spent += Clock::now() - start;
#ifdef __EMSCRIPTEN__
    emscripten_sleep(static_cast<unsigned>(pace_ms));
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));
#endif
  }
  return spent.count() / static_cast<double>(frames);
}

int main(int argc, char** argv) {
  using namespace fp::bench;
  const std::string_view state = argc > 1 ? argv[1] : "";
  const long long frames = argc > 2 ? std::atoll(argv[2]) : 0;
  const int pace_ms = argc > 3 ? std::atoi(argv[3]) : 0;
  if (argc < 3 || argc > 4 || frames <= 0 || pace_ms < 0 ||
      (state != "none" && state != "main" && state != "block" && state != "bmp")) {
    std::fprintf(stderr, "usage: fontpick_frame_loop none|main|block|bmp FRAMES [PACE_MS]\n");
    return 2;
  }
  const Frame frame = state == "none"    ? empty_frames()
                      : state == "main"  ? main_screen_frames()
                      : state == "block" ? dialog_frames(kBlockSample)
                                         : dialog_frames(kBmpSample);
  const double us = pace_ms > 0 ? fontpick_frame_loop_paced(&frame, frames, pace_ms)
                                : back_to_back(frame, frames);
  std::printf("%.3f %016llx\n", us, static_cast<unsigned long long>(screen_digest()));
  return 0;
}
