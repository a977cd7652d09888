// The real program previewing a long file, watched through strace: once the file has been read,
// each dialog frame looks at its name once and reads none of it, and every capture shows what
// the same picture in a short file shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support.h"

namespace fp {
namespace {

constexpr int kTypedAtMs = 200;  // the name, one key a frame from here
constexpr int kEscAtMs = 2000;   // the dialog's last frame
constexpr int kCaptureMs[] = {600, 1300, 1990};

// Opens the dialog, types the name, captures, and leaves with two Escs.
std::string script() {
  std::string s = "at 100 mouse 30 10 1\nat 150 mouse 300 440\n";
  s += "at " + std::to_string(kTypedAtMs) + " type p.bmp\n";
  for (const int ms : kCaptureMs)
    s += "at " + std::to_string(ms) + " capture at" + std::to_string(ms) + ".png\n";
  s += "at " + std::to_string(kEscAtMs) + " key 1b\nat " + std::to_string(kEscAtMs + 50) +
       " key 1b\n";
  return s;
}

bool strace_works() {
  return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// Runs the program headless in dir under strace; the trace in dir/trace.txt. Its exit status.
int run_traced(const test::TempDir& dir) {
  test::write_text(dir / "script.txt", script());
  const std::string command =
      "cd '" + dir.path().string() +
      "' && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt "
      // LeakSanitizer cannot run under a tracer.
      "FONTPICK_LITERAL_SLEEP=1 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
      "strace -f -qq "
      "-e trace=%file,%desc -o trace.txt '" +
      FONTPICK_BINARY + "' >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FileCalls {
  int opens = 0;  // opens of the name
  int looks = 0;  // stat calls on the name
  int reads = 0;  // reads of the opened file, of any kind
};

// What the trace says the program did with the name p.bmp.
FileCalls calls_on_the_file(const test::fs::path& trace) {
  FileCalls calls;
  std::ifstream in(trace);
  const std::regex open_call(R"(open(at)?\(.*"p\.bmp",.*\) = (\d+))");
  const std::regex look_call(R"((stat|lstat|newfstatat|statx|access)\(.*"p\.bmp")");
  std::string fd;  // the open file's descriptor, while it is open
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, open_call)) {
      ++calls.opens;
      fd = m[2];
    } else if (std::regex_search(line, look_call)) {
      ++calls.looks;
    } else if (!fd.empty() &&
               std::regex_search(line, m, std::regex(R"((\w+)\()" + fd + R"([,)])"))) {
      const std::string call = m[1];
      if (call == "close") fd.clear();
      if (call.find("read") != std::string::npos) ++calls.reads;
    }
  }
  return calls;
}

TEST(LongPreview, AFrameLooksAtTheNameOnceAndReadsNothingWithTheSamePixels) {
  if (!strace_works()) GTEST_SKIP() << "strace is missing or may not trace here";
  const test::Bytes picture = test::read_file(std::string(FONTPICK_DEMO_DIR) + "/glyphs8.bmp");
  ASSERT_GT(picture.size(), 1078u);
  test::TempDir short_run;
  test::TempDir long_run;
  const test::Bytes font16 = test::read_file(std::string(FONTPICK_DEMO_DIR) + "/font16");
  for (const test::TempDir* dir : {&short_run, &long_run}) {
    test::write_file(*dir / "font16", font16);
    test::write_file(*dir / "p.bmp", picture);
  }
  // 64 MiB long, the rest a hole.
  ASSERT_EQ(::truncate((long_run / "p.bmp").c_str(), 64 << 20), 0);
  // The files are kept only once they have been still for a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));

  ASSERT_EQ(run_traced(short_run), 0);
  ASSERT_EQ(run_traced(long_run), 0);

  const FileCalls calls = calls_on_the_file(long_run / "trace.txt");
  EXPECT_EQ(calls.opens, 1);
  EXPECT_EQ(calls.reads, 1) << "the headers and the rows in one request";
  // One look a frame from the frame the whole name was typed (its five keys, one a frame)
  // to the last: a frame is a virtual millisecond.
  const int frames = kEscAtMs - kTypedAtMs;
  EXPECT_LE(calls.looks, frames + 1);
  EXPECT_GE(calls.looks, frames - 20);

  for (const int ms : kCaptureMs) {
    SCOPED_TRACE(ms);
    const std::string name = "at" + std::to_string(ms) + ".png";
    test::Frame expected;
    test::Frame got;
    ASSERT_TRUE(test::read_png(short_run / name, expected));
    ASSERT_TRUE(test::read_png(long_run / name, got));
    EXPECT_TRUE(got.pixels == expected.pixels);
    // The preview's strips (pane pixels 2-129 x 2-25 from (440, 90)) show the picture.
    bool ink = false;
    for (int y = 92; y <= 115; ++y)
      for (int x = 442; x <= 569; ++x) ink = ink || expected.at(x, y) != 0;
    EXPECT_TRUE(ink) << "the preview shows nothing: the comparison would say little";
  }
}

}  // namespace
}  // namespace fp
