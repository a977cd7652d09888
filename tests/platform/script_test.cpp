/*
 * Tests the headless back-end's timed input scripts, from their text to their effect. The parser
 * and the check for cut-off recordings are called directly; whole runs go through a script file
 * named in FONTPICK_SCRIPT, which the back-end reads as it opens and replays on virtual time. Such
 * runs mostly sit inside EXPECT_EXIT, because a refusal or the end of a run ends the process: code
 * 2 for a bad setting, 1 for a failed capture, 124 for time used up. The parent judges the child
 * by that code, its stderr and the files left in the shared scratch directory.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/backends/headless/headless_script.h"
#include "platform/clock.h"
#include "platform/draw/drawing_parts.h"
#include "platform/input/input.h"
#include "platform/input/input_recorder.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"
#include "platform/text/printable.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptCommand::Kind;

TEST(ParseScript, ReadsEachCommand) {
  struct Case {
    const char* line;
    Kind kind;
    std::int64_t at_ms;
    MouseState mouse;
    KeyCode key;
    std::string text;
  };
  // The optional third mouse number lands in buttons, while wheel and clip stay 0. The zero key
  // needs std::string(1, '\0'), since a string built from a literal would end at that byte. After
  // type only one separator is dropped, so two spaces leave " lead", whereas a capture path loses
  // its trailing space.
  const Case cases[] = {
      {"at 0 mouse 10 20", Kind::mouse, 0, {10, 20, 0, 0, 0}, "", ""},
      {"at 5 mouse -3 7 3", Kind::mouse, 5, {-3, 7, 0, 3, 0}, "", ""},
      {"  at 7 away  ", Kind::away, 7, kMouseAway, "", ""},
      {"at 10 key 1b", Kind::key, 10, kMouseAway, "\x1b", ""},
      {"at 10 key ff 4B", Kind::key, 10, kMouseAway,
       "\xff"
       "K",
       ""},
      {"at 10 key 0", Kind::key, 10, kMouseAway, std::string(1, '\0'), ""},
      {"at 11 type Hello, world #x", Kind::type, 11, kMouseAway, "", "Hello, world #x"},
      {"at 12 type  lead", Kind::type, 12, kMouseAway, "", " lead"},
      {"at 12 close", Kind::close, 12, kMouseAway, "", ""},
      {"at 13 capture shots/a b.png ", Kind::capture, 13, kMouseAway, "", "shots/a b.png"},
      {"at\t14\tclose\r", Kind::close, 14, kMouseAway, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedScript parsed = parse_script(c.line);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.commands.size(), 1u);
    const ScriptCommand& got = parsed.commands[0];
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.at_ms, c.at_ms);
    EXPECT_EQ(got.line_number, 1);
    // Only these two kinds carry a mouse state; in the other rows kMouseAway just fills the field.
    if (c.kind == Kind::mouse || c.kind == Kind::away) {
      EXPECT_EQ(got.mouse, c.mouse);
    }
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(got.text, c.text);
  }
}

TEST(ParseScript, RefusesMalformedLines) {
  // Several lines sit just past a limit: 10000001 is one more than the largest accepted time, and
  // the 16 characters of the last line are one more than the key queue holds.
  const char* lines[] = {
      "at x away",
      "at -1 away",
      "at +1 away",
      "at 1.5 away",
      "jump 10 away",
      "at 10 jump",
      "at 10",
      "at 10 mouse 1",
      "at 10 mouse 1 2 3 4",
      "at 10 mouse 1 2 32",
      "at 10 mouse 99999999999 2",
      "at 10 mouse a 2",
      "at 10 key",
      "at 10 key 1g",
      "at 10 key 123",
      "at 10 key -1",
      "at 10 key 1b 4b",
      "at 10 key ff 4b 4c",
      "at 10 type",
      "at 10 type ",
      "at 10 type caf\xe9",
      "at 10 type a\tb",
      "at 10 capture",
      "at 10 away now",
      "at 10 close x",
      "at 99999999999999999999 away",
      "at 10000001 away",
      "at 10 type 0123456789abcdef",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // The bad line comes third, so the number in the error must count the skipped comment and
    // blank. The valid line after it shows that one bad line leaves no commands at all.
    const ParsedScript parsed = parse_script(std::string("# first\n\n") + line + "\nat 20 away\n");
    EXPECT_FALSE(parsed.ok);
    EXPECT_TRUE(parsed.commands.empty());
    // Searching backwards from position 0 can match only at the start, so the result 0 means
    // "begins with". The text after this prefix is left open.
    EXPECT_EQ(parsed.error.rfind("line 3: \"" + printable(line) + "\": ", 0), 0u) << parsed.error;
  }
}

TEST(ParseScript, SkipsCommentsAndBlanksAndKeepsTimesInOrder) {
  const ParsedScript parsed = parse_script(
      "# a script\n"
      "\n"
      "   # indented comment\n"
      "at 10 away\n"
      "\t\n"
      "at 10 close\n"
      "at 25 key 1b");  // no newline at the end
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_EQ(parsed.commands.size(), 3u);
  EXPECT_EQ(parsed.commands[0].line_number, 4);
  EXPECT_EQ(parsed.commands[1].line_number, 6);
  EXPECT_EQ(parsed.commands[2].line_number, 7);
  EXPECT_EQ(parsed.commands[2].at_ms, 25);

  // Equal times are accepted, as with the two lines at 10 above; only a smaller time, here 29
  // after 30, is refused.
  const ParsedScript backwards = parse_script("at 10 away\nat 30 away\nat 29 close\n");
  EXPECT_FALSE(backwards.ok);
  EXPECT_EQ(backwards.error, "line 3: \"at 29 close\": time goes backwards");

  EXPECT_TRUE(parse_script("").ok);
  EXPECT_TRUE(parse_script("at 10000000 away\n").ok);
  EXPECT_TRUE(parse_script("# nothing\n\n").commands.empty());
}

TEST(ParseScript, RefusesMoreKeysAtOneStepThanTheQueueHolds) {
  // A step at 10 ms takes lines from 1 to 10 ms (and 0); the next one those from 11 to 20.
  struct Case {
    const char* script;
    bool ok;
  };
  // The limit of 15 is per step. 10 + 5 keys at 1 and 10 ms just fit, and a sixth in the second
  // line is refused. A close takes a slot as well: 14 + 1 fits, 14 + 1 + 1 does not. Mouse and
  // capture lines take none, and keys at 11 ms count towards the next step.
  const Case cases[] = {
      {"at 0 type abcdefghijklmno\n", true},
      {"at 1 type abcdefghij\nat 10 type klmno\n", true},
      {"at 1 type abcdefghij\nat 10 type klmnop\n", false},
      {"at 0 type abcdefghijklmn\nat 10 close\n", true},
      {"at 0 type abcdefghijklmn\nat 10 key 1b\nat 10 close\n", false},
      {"at 10 type abcdefghij\nat 11 type klmnopqrst\n", true},
      {"at 20 type abcdefghij\nat 20 mouse 1 1\nat 20 capture x.png\nat 20 type klmno\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ParsedScript parsed = parse_script(c.script);
    EXPECT_EQ(parsed.ok, c.ok);
    if (!c.ok) {
      EXPECT_NE(parsed.error.find("key queue holds 15"), std::string::npos);
    }
  }
}

TEST(ParseScript, RefusalsShowOtherBytesEscaped) {
  // The escape byte must come out as four visible characters in both places that quote it, the
  // whole line and the command name, so that printing the refusal sends no control sequence to the
  // terminal.
  const ParsedScript parsed = parse_script("at 10 \x1b[2Jclear\n");
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error, "line 1: \"at 10 \\x1b[2Jclear\": unknown command \"\\x1b[2Jclear\"");
}

TEST(RecordingKind, TellsARecordingThatEndedFromOneCutOff) {
  const std::string first = std::string(kRecordingFirstLine) + "\n# FONTPICK_VIDEO=...\n";
  const std::string end = std::string(kRecordingEndLine) + "\n";
  // The first line marks a recording only at the very start of the text. The end line still counts
  // without its newline or with a blank line after it. Taking 3 characters off end removes the
  // newline and two characters of the marker, so that row has a complete but wrong last line.
  const struct {
    std::string script;
    Recording kind;
  } cases[] = {
      {"at 10 key 1b\n", Recording::none},          // written by hand
      {"", Recording::none},                        // empty
      {"at 10 key 1b\n" + first, Recording::none},  // the first line is not
      {first + "at 10 mouse 1 1 0\nat 20 key 1b\n" + end, Recording::ended},
      {first + "at 10 mouse 1 1 0\n" + end + "\n", Recording::ended},  // a blank line after
      {first + "at 10 mouse 1 1 0\nat 20 key 1b\n", Recording::cut_off},
      {first + "at 10 mouse 1 1 0\n" + std::string(kRecordingEndLine), Recording::ended},
      {first + "at 10 mouse 1 1 0\n" + end.substr(0, end.size() - 3) + "\n",
       Recording::cut_off},         // cut off inside the end line
      {first, Recording::cut_off},  // nothing recorded yet
  };
  for (const auto& c : cases) EXPECT_EQ(recording_kind(c.script), c.kind) << printable(c.script);
}

// Runs of the back-end with a script, in a scratch working directory. The program side of the
// run happens in a child process, because the back-end ends it.
class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // mkdtemp writes the final name into this array, so it must be writable and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/fontpick-script-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  // The variable is process-wide and would reach the next test if it stayed set. The old working
  // directory is restored before the scratch one is removed.
  void TearDown() override {
    unsetenv("FONTPICK_SCRIPT");
    reset_runtime();
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  void write_script(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a child can read it.
    std::ofstream(dir_ / "run.script") << text;
    setenv("FONTPICK_SCRIPT", (dir_ / "run.script").c_str(), 1);
  }
  static void open_headless() {
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
  }
  // A file that cannot be opened gives an empty string, so a missing log shows up as a failed
  // comparison.
  static std::string slurp(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }

  fs::path old_cwd_;
  fs::path dir_;
};

// A program that logs every key and mouse change it sees, with the elapsed virtual ms.
[[noreturn]] void logging_program() {
  // The log is neither flushed nor closed here: its lines reach the parent only if the exit that
  // ends the run flushes stdio, as exit() does and _exit() does not.
  std::FILE* log = std::fopen("log.txt", "w");
  const double start = timer_seconds();
  {
    DrawingParts& rt = drawing_parts();
    std::lock_guard lock(rt.lock.frame_mutex);
    // Pixels are stored row by row, 640 to a row: this is column 2 of row 1, and the next is the
    // last pixel of the screen. The test looks for both in the captured PNG.
    rt.screen.pixels[1 * 640 + 2] = 12;
    rt.screen.pixels[479 * 640 + 639] = 9;
    mark_rows_changed(rt, 0, 479);
  }
  MouseState last = get_mouse();
  for (;;) {
    sleep_ms(1);
    // Rounding keeps a difference such as 9.9999 ms from being logged as 9.
    const long t = std::lround((timer_seconds() - start) * 1000.0);
    // Several keys can arrive in one step, so the queue is drained until read_key gives an empty
    // key. Keys are therefore logged before a mouse change seen in the same pass.
    for (KeyCode key = read_key(); !key.empty(); key = read_key()) {
      std::fprintf(log, "%ld key", t);
      for (unsigned char c : key) std::fprintf(log, " %02x", c);
      std::fprintf(log, "\n");
    }
    if (const MouseState m = get_mouse(); !(m == last)) {
      std::fprintf(log, "%ld mouse %d %d %d %d %d\n", t, m.x, m.y, m.wheel, m.buttons, m.clip);
      last = m;
    }
  }
}

TEST_F(ScriptRunTest, ReplaysInputCapturesAndEndsAMinuteAfterTheLastLine) {
  write_script(
      "# input arrives at the first step at or after its time\n"
      "at 0 mouse 10 20 1\n"
      "at 15 type hi\n"
      "at 15 key ff 4b\n"
      "at 30 capture shot.png\n"
      "at 40 close\n"
      "at 40 away\n");
  EXPECT_EXIT(
      {
        open_headless();
        logging_program();
      },
      ::testing::ExitedWithCode(124), "");
  // Times go up to the next 10 ms step: 0 is seen at 10 and 15 at 20. Typing "hi" gives two keys,
  // 68 and 69; close arrives as the key ff 6b, and away as -1 in every mouse field.
  EXPECT_EQ(slurp("log.txt"),
            "10 mouse 10 20 0 1 0\n"
            "20 key 68\n"
            "20 key 69\n"
            "20 key ff 4b\n"
            "40 key ff 6b\n"
            "40 mouse -1 -1 -1 -1 -1\n");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, "shot.png"), 0) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  // The format is the one found in the file, so this checks that the capture is stored as plain
  // RGB. The buffer size below and the 3 bytes per pixel in the lambda depend on it.
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
    return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(pixel(2, 1), (std::array<int, 3>{255, 85, 85}));
  EXPECT_EQ(pixel(639, 479), (std::array<int, 3>{85, 85, 255}));
  EXPECT_EQ(pixel(3, 1), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ScriptRunTest, RunsOnForAMinuteAfterTheLastLineOnly) {
  write_script("at 5000 away\n");
  // The last line is at 5000 ms, so the run may last until 5000 + 60000 = 65000. At 64999 the
  // child still prints; the next millisecond must end it before "too long" and exit code 0 are
  // reached.
  EXPECT_EXIT(
      {
        open_headless();
        headless::advance_ms(64'999);
        std::fprintf(stderr, "alive\n");
        headless::advance_ms(1);
        std::fprintf(stderr, "too long\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(124), "alive\n.*virtual");
}

TEST_F(ScriptRunTest, RefusesABadScriptAtStartNamingTheLine) {
  struct Case {
    const char* script;
    const char* message;  // a regular expression
  };
  const Case cases[] = {
      {"at 10 away\n# ok\nat 10 jump\n", "line 3: \"at 10 jump\": unknown command"},
      {"at 10 away\nat 5 close\n", "line 2: \"at 5 close\": time goes backwards"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    write_script(c.script);
    EXPECT_EXIT(open_headless(), ::testing::ExitedWithCode(2), c.message);
  }
  setenv("FONTPICK_SCRIPT", (dir_ / "missing.script").c_str(), 1);
  EXPECT_EXIT(open_headless(), ::testing::ExitedWithCode(2), "missing.script: cannot be read");
  // Only a regular file of a bounded size is read: no directory, device or pipe.
  for (const char* path : {dir_.c_str(), "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(path);
    // An empty script is valid, so /dev/null would pass if only its contents were judged.
    setenv("FONTPICK_SCRIPT", path, 1);
    EXPECT_EXIT(open_headless(), ::testing::ExitedWithCode(2), "is not a regular file");
  }
  // Two characters before the filler and a newline after it make exactly kMaxScriptBytes, which is
  // accepted; the later script is one byte longer and is refused.
  write_script("# " + std::string(kMaxScriptBytes - 3, 'x') + "\n");
  EXPECT_EXIT(
      {
        open_headless();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  write_script("# " + std::string(kMaxScriptBytes - 2, 'x') + "\n");
  EXPECT_EXIT(open_headless(), ::testing::ExitedWithCode(2), "is larger than 16777216 bytes");
  // The path comes from the environment: shown escaped.
  setenv("FONTPICK_SCRIPT", (dir_ / "\x1b]0;x").c_str(), 1);
  // The four backslashes become two in the regular expression, which match the single one printed
  // in front of x1b.
  EXPECT_EXIT(open_headless(), ::testing::ExitedWithCode(2), "/\\\\x1b]0;x: cannot be read");
}

TEST_F(ScriptRunTest, ACaptureThatCannotBeWrittenEndsTheRunWithAMessage) {
  // The capture at 20 ms fails and ends the run, so the one at 30 ms must leave no file although
  // the child asks for 100 ms.
  write_script(
      "at 10 capture shot.png\nat 20 capture no-such-dir/shot.png\nat 30 capture late.png\n");
  EXPECT_EXIT(
      {
        open_headless();
        headless::advance_ms(100);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "line 2: capture no-such-dir/shot.png could not be written");
  EXPECT_TRUE(fs::exists("shot.png"));
  EXPECT_FALSE(fs::exists("late.png"));
}

TEST_F(ScriptRunTest, AnUnknownBackEndNameIsRefusedListingTheKnownOnes) {
  unsetenv("FONTPICK_SCRIPT");
  setenv("FONTPICK_VIDEO", "headles", 1);
  // reset_runtime gets no name here, which leaves the choice to FONTPICK_VIDEO. The pattern allows
  // other names on either side of headless, so a new back-end in lowercase letters does not break
  // it.
  EXPECT_EXIT(
      {
        reset_runtime();
        open_screen(640, 480, 8, 1, true, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2),
      "FONTPICK_VIDEO=headles is not a back-end \\(known: ([a-z]+, )*headless(, [a-z]+)*\\)");
  // TearDown clears only FONTPICK_SCRIPT, so this variable has to be removed here.
  unsetenv("FONTPICK_VIDEO");
}

TEST_F(ScriptRunTest, WritePngWritesThePresentedFrame) {
  unsetenv("FONTPICK_SCRIPT");
  open_headless();
  {
    DrawingParts& rt = drawing_parts();
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.screen.pixels[100 * 640 + 200] = 15;
    mark_rows_changed(rt, 100, 100);
  }
  // write_png saves the presented frame, so the changed pixel has to be presented first.
  headless::present_now();
  ASSERT_TRUE(headless::write_png("frame.png"));
  EXPECT_FALSE(headless::write_png("no-such-dir/frame.png"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, "frame.png"), 0) << image.message;
  // Asking for RGB makes libpng convert to it, and it must be set before PNG_IMAGE_SIZE, which
  // depends on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  const std::size_t i = (100 * 640 + 200) * 3;
  EXPECT_EQ(rgb[i], 255);
  EXPECT_EQ(rgb[i + 1], 255);
  EXPECT_EQ(rgb[i + 2], 255);
  EXPECT_EQ(rgb[i + 3], 0);  // its neighbour stays black
}

}  // namespace
}  // namespace fp
