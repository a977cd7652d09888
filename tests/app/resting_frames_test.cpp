// The program's frames resting in their sleep against the literal loop that runs every one:
// the real program, headless, through one script of input (the toolbar, the dialog with its
// blinking cursor, a typed name previewed, a click on a row, a held scroll arrow, keys), every
// presented frame captured. Each capture of the resting run must equal the literal run's, and
// the resting run must really have left frames out (it looks at the previewed file far less).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

namespace fp {
namespace {

constexpr int kLastCaptureMs = 3190;

std::string script() {
  std::vector<std::pair<int, std::string>> lines = {
      {50, "mouse 100 300"},   {100, "mouse 30 10"},
      {200, "mouse 30 10 1"},  {230, "mouse 30 10"},
      {300, "mouse 300 440"},  {900, "type p.bmp"},
      {1500, "mouse 100 120"}, {1600, "mouse 100 120 1"},
      {1620, "mouse 100 120"}, {1700, "mouse 420 380 1"},
      {1900, "mouse 420 380"}, {2300, "key ff 4b"},
      {2310, "key 61"},        {2800, "key 1b"},
      {2900, "mouse 30 10"},   {kLastCaptureMs + 10, "key 1b"}};
  // Every presentation from the start: one a period.
  for (int ms = 10; ms <= kLastCaptureMs; ms += 10)
    lines.emplace_back(ms, "capture c" + std::to_string(ms) + ".png");
  // In time order; at one time the input before the capture.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string s;
  for (const auto& [ms, line] : lines) s += "at " + std::to_string(ms) + " " + line + "\n";
  return s;
}

void set_up(const test::TempDir& dir) {
  test::write_file(dir / "font16", test::read_file(std::string(FONTPICK_DEMO_DIR) + "/font16"));
  test::write_file(dir / "p.bmp", test::read_file(std::string(FONTPICK_DEMO_DIR) + "/glyphs8.bmp"));
  // More names than the list shows, so that the held arrow scrolls.
  test::fs::create_directories(dir / "fonts");
  for (int i = 0; i < 30; ++i) test::write_file(dir / "fonts" / ("f" + std::to_string(i)), {1});
  test::write_text(dir / "script.txt", script());
}

// Runs the program in dir; traced: under strace, the trace in dir/trace.txt.
int run(const test::TempDir& dir, bool literal, bool traced) {
  const std::string command =
      "cd '" + dir.path().string() + "' && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt " +
      (literal ? "FONTPICK_LITERAL_SLEEP=1 " : "") +
      (traced ? "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "  // LeakSanitizer cannot
                "strace -f -qq -e trace=%file -o trace.txt "      // be traced
              : "") +
      "'" + FONTPICK_BINARY + "' >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of the trace that name p.bmp.
int looks_at_the_preview(const test::fs::path& trace) {
  std::ifstream in(trace);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("\"p.bmp\"") != std::string::npos) ++count;
  return count;
}

TEST(RestingFrames, EveryPresentedFrameIsTheLiteralLoopsAndFramesAreLeftOut) {
  const bool traced = std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
  test::TempDir literal;
  test::TempDir resting;
  set_up(literal);
  set_up(resting);
  ASSERT_EQ(run(literal, true, traced), 0);
  ASSERT_EQ(run(resting, false, traced), 0);

  int differing = 0;
  for (int ms = 10; ms <= kLastCaptureMs; ms += 10) {
    const std::string name = "c" + std::to_string(ms) + ".png";
    test::Frame want;
    test::Frame got;
    ASSERT_TRUE(test::read_png(literal / name, want)) << name;
    ASSERT_TRUE(test::read_png(resting / name, got)) << name;
    if (got.pixels != want.pixels && ++differing <= 5)
      ADD_FAILURE() << "differs at " << ms << " ms";
  }
  EXPECT_EQ(differing, 0);
  // The script's scenes show: the dialog opened, the cursor blinked, the preview showed.
  test::Frame open;
  ASSERT_TRUE(test::read_png(literal / "c1200.png", open));
  EXPECT_EQ(open.at(19, 59), 0xAAAAAAu) << "the dialog's frame";

  if (!traced) GTEST_SKIP() << "strace is missing or may not trace here: frames left out unseen";
  const int literal_looks = looks_at_the_preview(literal / "trace.txt");
  const int resting_looks = looks_at_the_preview(resting / "trace.txt");
  // The literal loop looks every frame from the typed name (900 ms) to the click on a row
  // (1600 ms): about 700 frames.
  EXPECT_GT(literal_looks, 600) << resting_looks;
  // At rest a frame per blink phase and a few after each input.
  EXPECT_LT(resting_looks, literal_looks / 10) << literal_looks;
}

}  // namespace
}  // namespace fp
