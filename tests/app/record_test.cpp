// --record: a session's input written as a script, replayed headless in the same directory,
// gives the same frames at the same moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace fp {
namespace {

using test::Frame;

// Sorted by time; the reader wants times that never decrease. Lines of equal time keep their
// order, the recorded ones first.
std::string merge_by_time(const std::string& first, const std::string& second) {
  std::vector<std::pair<long, std::string>> lines;
  for (const std::string* text : {&first, &second}) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("at ")) lines.emplace_back(std::stol(line.substr(3)), line);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string merged;
  for (const auto& [ms, line] : lines) merged += line + "\n";
  return merged;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fs::copy(FONTPICK_DEMO_DIR, dir_.path(), test::fs::copy_options::recursive);
  }
  Frame frame(const std::string& name) {
    Frame f;
    EXPECT_TRUE(test::read_png(dir_ / name, f)) << name;
    return f;
  }
  test::TempDir dir_;
};

TEST_F(RecordTest, AReplayOfTheRecordingShowsTheSameFrames) {
  // The dialog opened by a click, a listed name clicked, keys typed and edited, the close
  // button, a held click in the field, Esc twice; captures with the cursor shown and hidden.
  const std::string input =
      "at 100 mouse 30 10\n"
      "at 200 mouse 30 10 1\n"
      "at 230 mouse 300 300\n"
      "at 300 mouse 100 99 1\n"
      "at 320 mouse 100 99\n"
      "at 330 mouse 300 300\n"
      "at 400 type x#y\n"
      "at 400 key 20\n"
      "at 410 key 08\n"
      "at 420 key ff 4b\n"
      "at 700 close\n"
      "at 800 mouse 40 420 1\n"
      "at 850 mouse 40 420\n"
      "at 900 key 1b\n"
      "at 1100 away\n"
      "at 1200 key 1b\n";
  const std::string captures =
      "at 250 capture dialog.png\n"
      "at 500 capture typed.png\n"
      "at 610 capture blink.png\n"
      "at 860 capture field.png\n"
      "at 1000 capture closed.png\n";
  const std::vector<std::string> names = {"dialog", "typed", "blink", "field", "closed"};

  ASSERT_EQ(test::run_binary(dir_.path(), merge_by_time(input, captures), "--record rec.txt"), 0);
  EXPECT_EQ(test::read_file(dir_ / "stdout.txt").size(), 0u);
  EXPECT_EQ(test::read_file(dir_ / "stderr.txt").size(), 0u);
  std::vector<Frame> recorded;
  for (const std::string& name : names) {
    recorded.push_back(frame(name + ".png"));
    test::fs::remove(dir_ / (name + ".png"));
  }
  // The run shows what was meant: the dialog, then the main screen again.
  EXPECT_EQ(recorded[0].at(19, 59), 0xAAAAAAu);
  EXPECT_EQ(recorded[4].at(19, 59), 0x000000u);
  EXPECT_NE(recorded[1].pixels, recorded[2].pixels) << "the cursor blinks between the two";

  std::ifstream in(dir_ / "rec.txt");
  const std::string recording((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(test::run_binary(dir_.path(), merge_by_time(recording, captures)), 0) << recording;
  EXPECT_EQ(test::read_file(dir_ / "stderr.txt").size(), 0u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Frame replayed = frame(names[i] + ".png");
    EXPECT_EQ(replayed.width, recorded[i].width);
    EXPECT_TRUE(replayed.pixels == recorded[i].pixels);
  }
}

TEST_F(RecordTest, ARecordingThatCannotBeWrittenIsRefusedBeforeStart) {
  EXPECT_EQ(test::run_binary(dir_.path(), "at 10 key 1b\n", "--record no-such-dir/rec.txt"), 2);
  const test::Bytes err = test::read_file(dir_ / "stderr.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("cannot write no-such-dir/rec.txt"),
            std::string::npos);
}

// The file is opened only once the display is up: a run that opens none (here a script the
// headless back-end refuses) leaves an earlier recording as it was. The script itself is
// refused as FILE, under any spelling, before it is read.
TEST_F(RecordTest, ARecordingIsWrittenOnlyWhenTheWindowOpensAndNeverOverTheScript) {
  test::write_text(dir_ / "rec.txt", "an earlier recording\n");
  EXPECT_EQ(test::run_binary(dir_.path(), "not a script line\n", "--record rec.txt"), 2);
  const test::Bytes kept = test::read_file(dir_ / "rec.txt");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "an earlier recording\n");

  for (const char* same : {"script.txt", "./script.txt", "fonts/../script.txt"}) {
    const std::string script = "at 10 key 1b\n";
    EXPECT_EQ(test::run_binary(dir_.path(), script, std::string("--record ") + same), 2) << same;
    const test::Bytes left = test::read_file(dir_ / "script.txt");
    EXPECT_EQ(std::string(left.begin(), left.end()), script) << same;
    const test::Bytes err = test::read_file(dir_ / "stderr.txt");
    EXPECT_NE(std::string(err.begin(), err.end()).find("it is FONTPICK_SCRIPT"), std::string::npos)
        << same;
  }
}

}  // namespace
}  // namespace fp
