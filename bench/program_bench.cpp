// Frames of the program, headless with the sleep taken out, against their floor: clearing the
// same panels with one memset per row, plus one open/read/close of the previewed file. And the
// drawing primitives against memset / memcpy of the same pixels.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "bench_parts.h"
#include "platform/platform.h"
#include "program_frames.h"

namespace fp::bench {

namespace {

struct Rect {
  std::int32_t x, y, w, h;
};

// The panels each frame clears and redraws.
constexpr Rect kMainPanels[] = {{0, 20, 640, 460}, {0, 0, 72, 20}, {72, 0, 88, 20}};
// These are dialog_frame's positions plus 20, 60, where open_dialog puts the panel: the list at
// 10, 30 becomes 30, 90. Its width of 400 is split into 380 of rows and 20 of scroll bar, so a
// layout change there has to be repeated here.
constexpr Rect kDialogPanels[] = {
    {30, 90, 380, 300},   // list rows
    {410, 90, 20, 300},   // scroll bar
    {30, 410, 400, 20},   // text field
    {440, 90, 170, 300},  // preview
    {520, 410, 80, 16},   // confirm
    {520, 430, 80, 16},   // cancel
};

// N comes from the array, so a panel list carries no separate count. Nothing is clipped: each
// rectangle must lie inside a screen of kWidth x kHeight bytes.
template <std::size_t N>
void clear_panels(std::vector<std::uint8_t>& screen, const Rect (&panels)[N]) {
  for (const Rect& r : panels) {
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
      // One byte per pixel, rows kWidth apart: the list rows' first byte is 90 * 640 + 30 = 57630.
      std::memset(screen.data() + static_cast<std::size_t>(y) * kWidth + r.x, 0,
                  static_cast<std::size_t>(r.w));
    }
  }
}

// A single read of at most buffer.size() bytes, so a longer file costs only its first part. The
// buffer keeps its size, and a name that does not open leaves it untouched.
void read_file(const char* name, std::vector<std::uint8_t>& buffer) {
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return;
  benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
  close(fd);
}

void main_loop(benchmark::State& state) {
  open_program_screen();
  const MainScreen screen = start_main_screen();
  // The screen and its buttons are made once above; only the repeated frame is timed.
  for (auto _ : state) main_loop_frame(screen);
}

void main_loop_floor(benchmark::State& state) {
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    clear_panels(screen, kMainPanels);
    benchmark::ClobberMemory();
  }
}

void dialog(benchmark::State& state, const char* file) {
  open_program_screen();
  const MainScreen screen = start_main_screen();
  main_loop_frame(screen);
  Dialog d = open_dialog();
  // While the list returns no selection, dialog_frame passes this text through the text field to
  // the preview, so setting it once chooses the file for the whole run.
  d.text = file;
  for (auto _ : state) dialog_frame(d);
}

void dialog_floor(benchmark::State& state, const char* file) {
  open_program_screen();  // the working directory with the samples
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  // Allocated outside the loop, so that the floor holds the system calls and the copy but no
  // allocation.
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    clear_panels(screen, kDialogPanels);
    read_file(file, buffer);
    benchmark::ClobberMemory();
  }
}

// The dialog previewing the BMP sample padded with a hole to size bytes (a sparse file in a
// scratch directory): what a frame costs should not grow with the file. The file is left a
// moment before the frames begin, as a file the user previews has been: the load keeps a file
// only once it has been still for a second (files/load_cache.h).
void dialog_long_bmp(benchmark::State& state, std::uint64_t size) {
  open_program_screen();
  char scratch[] = "/tmp/fpbenchXXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::string path = std::string(scratch) + "/l.bmp";
  std::vector<std::uint8_t> sample(64 * 1024);
  const int in = open(kBmpSample, O_RDONLY);
  const ssize_t got = in < 0 ? -1 : read(in, sample.data(), sample.size());
  if (in >= 0) close(in);
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool written = got > 0 && out >= 0 && write(out, sample.data(), got) == got &&
                       ftruncate(out, static_cast<off_t>(size)) == 0;
  if (out >= 0) close(out);
  if (written) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const MainScreen screen = start_main_screen();
    main_loop_frame(screen);
    Dialog d = open_dialog();
    d.text = path;
    for (auto _ : state) dialog_frame(d);
  } else {
    state.SkipWithError("cannot write the long file");
  }
  unlink(path.c_str());
  rmdir(scratch);
}

// Primitives on the open screen, no view: absolute pixels.
void filled_box(benchmark::State& state) {
  open_program_screen();
  // Both corners are included: 409 - 30 + 1 = 380 wide and 389 - 90 + 1 = 300 high, the rectangle
  // filled_box_floor clears.
  for (auto _ : state) draw_line(30, 90, 409, 389, 1, LineType::filled_box, kSolid, false);
}

void filled_box_floor(benchmark::State& state) {
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  const Rect r[] = {{30, 90, 380, 300}};
  for (auto _ : state) {
    clear_panels(screen, r);
    benchmark::ClobberMemory();
  }
}

// 50 glyph cells, 400 x 16 pixels.
const std::string kText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";

void text(benchmark::State& state) {
  open_program_screen();
  for (auto _ : state) draw_text(30, 200, kText, 15);
}

void text_floor(benchmark::State& state) {
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  // 8 * 50 = 400 pixels wide. The width follows kText, but the registered names state 50 cells and
  // 400x16 and must be changed by hand.
  const Rect r[] = {{30, 200, 8 * static_cast<std::int32_t>(kText.size()), 16}};
  for (auto _ : state) {
    clear_panels(screen, r);
    benchmark::ClobberMemory();
  }
}

// An image of w x h copied whole to the screen.
void put(benchmark::State& state, std::int32_t w, std::int32_t h) {
  open_program_screen();
  ImagePtr image = create_image(w, h, 9, 0);
  if (!image) {
    state.SkipWithError("no image");
    return;
  }
  // The last two source coordinates are inclusive, hence w - 1 and h - 1: 399 and 299 for the 400
  // x 300 image.
  for (auto _ : state) put_image(30, 90, *image, 0, 0, w - 1, h - 1, false, BlitMode::copy);
}

// The image's rows are packed w bytes apart and the screen's kWidth apart, so each row needs its
// own memcpy. With the corner at 30, 90 and no clipping, w may be at most 610 and h at most 390.
void put_floor(benchmark::State& state, std::int32_t w, std::int32_t h) {
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  const std::vector<std::uint8_t> image(static_cast<std::size_t>(w) * h, 9);
  for (auto _ : state) {
    for (std::int32_t y = 0; y < h; ++y) {
      std::memcpy(screen.data() + static_cast<std::size_t>(90 + y) * kWidth + 30,
                  image.data() + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w));
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

void register_program(const Frames&) {
  benchmark::RegisterBenchmark("frame/main_loop", main_loop);
  benchmark::RegisterBenchmark("floor/main_loop", main_loop_floor);
  benchmark::RegisterBenchmark("frame/dialog_block", dialog, kBlockSample);
  benchmark::RegisterBenchmark("floor/dialog_block", dialog_floor, kBlockSample);
  benchmark::RegisterBenchmark("frame/dialog_bmp", dialog, kBmpSample);
  benchmark::RegisterBenchmark("floor/dialog_bmp", dialog_floor, kBmpSample);
  // Nothing typed, so nothing previewed: the widgets the ImGui peer's dialog has (imgui_bench.cpp).
  benchmark::RegisterBenchmark("frame/dialog_no_file", dialog, "");
  benchmark::RegisterBenchmark("frame/dialog_bmp_64mib", dialog_long_bmp, std::uint64_t{64} << 20);
  benchmark::RegisterBenchmark("frame/dialog_bmp_1gib", dialog_long_bmp, std::uint64_t{1} << 30);
  benchmark::RegisterBenchmark("draw/filled_box_380x300", filled_box);
  benchmark::RegisterBenchmark("floor/memset_380x300", filled_box_floor);
  benchmark::RegisterBenchmark("draw/text_50_cells", text);
  benchmark::RegisterBenchmark("floor/memset_400x16", text_floor);
  benchmark::RegisterBenchmark("draw/put_image_128x8", put, 128, 8);
  benchmark::RegisterBenchmark("floor/memcpy_128x8", put_floor, 128, 8);
  benchmark::RegisterBenchmark("draw/put_image_400x300", put, 400, 300);
  benchmark::RegisterBenchmark("floor/memcpy_400x300", put_floor, 400, 300);
}

}  // namespace fp::bench
