#include "platform/input/input_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/backends/headless/headless_script.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"

namespace fp {
namespace {

// Keeps what the recorder writes.
struct TextSink final : RecordSink {
  void write(std::string_view more) override { text += more; }
  std::string text;
};

// What the recorder wrote, without its two comment lines.
std::string written(const TextSink& sink) {
  const std::string& text = sink.text;
  std::string lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text[at] != '#') lines += text.substr(at, end - at + 1);
    at = end + 1;
  }
  return lines;
}

class InputRecorderTest : public ::testing::Test {
 protected:
  void TearDown() override { reset_runtime(); }
  TextSink file_;
};

TEST_F(InputRecorderTest, StepsLandOnDistinctReplayStepsInOrder) {
  // Window steps come about every 10 ms at any phase, sometimes late, sometimes bunched: each
  // lands on the nearest replay step, but never on one already used.
  struct Step {
    double ms;  // since begin
    MouseState mouse;
    std::int32_t tapped = 0;  // pressed and released within the delivery
  };
  const Step steps[] = {
      {3.9, {5, 6, 0, 0, 0}},      // rounds to 0, but the first replay step is at 10
      {14.0, {5, 6, 0, 1, 0}},     // 10 is taken: 20
      {16.0, {5, 6, 0, 0, 0}},     // the release of that press must not merge with it: 30
      {17.0, {5, 6, 0, 0, 0}},     // nothing changed: nothing written
      {52.0, {5, 6, 0, 0, 0}, 1},  // a tap: its press and its release on one step, 50
      {61.0, {5, 6, 0, 2, 0}, 1},  // a tap of the left while the right goes down: 60
      {70.0, kMouseAway, 1},       // a tap the program cannot see: only the pointer's leaving
      {80.0, {5, 6, 0, 0, 0}},     // back: 80
      {95.2, {7, 8, 3, 0, 9}},     // 100; wheel and clip are not recorded
      {101.0, {7, 8, 0, 0, 0}},    // the same x, y and buttons: nothing
      {104.9, kMouseAway},         // 100 is taken: 110
  };
  InputRecorder recorder(&file_);
  recorder.begin(500.0);
  for (const Step& s : steps) recorder.observe(500.0 + s.ms / 1000.0, s.mouse, s.tapped, {});
  EXPECT_EQ(written(file_),
            "at 10 mouse 5 6 0\n"
            "at 20 mouse 5 6 1\n"
            "at 30 mouse 5 6 0\n"
            "at 50 mouse 5 6 1\n"
            "at 50 mouse 5 6 0\n"
            "at 60 mouse 5 6 3\n"
            "at 60 mouse 5 6 2\n"
            "at 70 away\n"
            "at 80 mouse 5 6 0\n"
            "at 100 mouse 7 8 0\n"
            "at 110 away\n");
}

TEST_F(InputRecorderTest, KeysBecomeLinesTheScriptReaderTakesBack) {
  const std::vector<KeyCode> keys = {
      "a",
      "b",
      " ",
      "\x1b",
      "\xff"
      "K",
      "\xff"
      "k",
      "\x08",
      "#",
      "\xe9",
      "z",
  };
  InputRecorder recorder(&file_);
  recorder.begin(0.0);
  recorder.observe(0.02, {100, 200, 0, 1, 0}, 0, keys);
  const std::string lines = written(file_);
  EXPECT_EQ(lines,
            "at 20 mouse 100 200 1\n"
            "at 20 type ab\n"
            "at 20 key 20\n"
            "at 20 key 1b\n"
            "at 20 key ff 4b\n"
            "at 20 close\n"
            "at 20 key 08\n"
            "at 20 type #\n"
            "at 20 key e9\n"
            "at 20 type z\n");
  // Read back, the lines give the same keys in the same order.
  const ParsedScript parsed = parse_script(lines);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  std::vector<KeyCode> replayed;
  for (const ScriptCommand& c : parsed.commands) {
    if (c.kind == ScriptCommand::Kind::key) replayed.push_back(c.key);
    if (c.kind == ScriptCommand::Kind::close)
      replayed.push_back(
          "\xff"
          "k");
    if (c.kind == ScriptCommand::Kind::type)
      for (char ch : c.text) replayed.push_back(KeyCode(1, ch));
  }
  EXPECT_EQ(replayed, keys);
}

TEST_F(InputRecorderTest, AFloodRecordsOnlyTheKeysTheQueueKept) {
  // Twenty keys in one step: the queue keeps the newest fifteen, and only those reach the
  // program, so only those are recorded (a replay pushing them finds the same queue).
  reset_runtime("headless");
  record_input(&file_);
  open_screen(640, 480, 8, 1, true, 0);
  for (char c = 'a'; c < 'a' + 20; ++c) headless::press_key(KeyCode(1, c));
  headless::advance_ms(10);
  headless::press_key("\x1b");
  headless::advance_ms(20);
  EXPECT_EQ(written(file_),
            "at 10 type fghijklmnopqrst\n"
            "at 20 key 1b\n");
}

}  // namespace
}  // namespace fp
