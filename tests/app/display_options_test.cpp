// The display options end to end, through the real binary run headless: its captures take the
// factor, the program itself sees the same 640 x 480 screen and pointer at every factor, and a
// bad factor is refused before anything starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/app/support.h"

namespace fp {
namespace {

using test::Frame;

class DisplayOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string demo = FONTPICK_DEMO_DIR;
    test::fs::copy_file(demo + "/font16", dir_ / "font16");
    test::fs::copy(demo + "/fonts", dir_ / "fonts");
    for (const auto& entry : test::fs::directory_iterator(dir_ / "fonts"))
      test::fs::copy_file(entry.path(), dir_ / entry.path().filename().string());
  }
  void TearDown() override { unsetenv("FONTPICK_SCALE"); }

  // The dialog open, the first listed file picked and previewed, the pointer over the confirm
  // button: most of what the program draws, in one picture. The pointer is in screen pixels.
  Frame run_and_capture(const std::string& arguments, std::int32_t scale) {
    const int status = test::run_binary(dir_.path(),
                                        "at 100 mouse 10 10 1\n"
                                        "at 150 mouse 300 300\n"
                                        "at 200 mouse 100 99 1\n"
                                        "at 250 mouse 540 418\n"
                                        "at 400 capture shot.png\n"
                                        "at 500 key 1b\n"
                                        "at 600 key 1b\n",
                                        arguments);
    EXPECT_EQ(status, 0) << arguments;
    EXPECT_EQ(test::read_file(dir_ / "stdout.txt").size(), 0u);
    EXPECT_EQ(test::read_file(dir_ / "stderr.txt").size(), 0u);
    Frame f;
    EXPECT_TRUE(test::read_png(dir_ / "shot.png", f)) << arguments;
    EXPECT_EQ(f.width, 640 * scale) << arguments;
    EXPECT_EQ(f.height, 480 * scale) << arguments;
    test::fs::remove(dir_ / "shot.png");
    return f;
  }

  test::TempDir dir_;
};

TEST_F(DisplayOptionsTest, ACaptureAtFactorNHoldsEachPixelOfTheOneTimesCaptureAsABlock) {
  const Frame one = run_and_capture("", 1);
  ASSERT_EQ(one.pixels.size(), 640u * 480u);
  // The picture is worth comparing: the dialog's grey frame and a lit confirm button.
  EXPECT_EQ(one.at(19, 59), 0xAAAAAAu);
  struct Case {
    const char* arguments;
    const char* scale_env;
    std::int32_t scale;
  };
  const Case cases[] = {{"--scale 2", nullptr, 2}, {"", "3", 3}, {"--scale=1", "4", 1}};
  for (const Case& c : cases) {
    if (c.scale_env != nullptr) setenv("FONTPICK_SCALE", c.scale_env, 1);
    const Frame scaled = run_and_capture(c.arguments, c.scale);
    unsetenv("FONTPICK_SCALE");
    if (scaled.pixels.size() != one.pixels.size() * c.scale * c.scale) continue;
    std::int64_t differ = 0;
    for (std::int32_t y = 0; y < scaled.height; ++y)
      for (std::int32_t x = 0; x < scaled.width; ++x)
        differ += scaled.at(x, y) != one.at(x / c.scale, y / c.scale);
    EXPECT_EQ(differ, 0) << c.arguments << " FONTPICK_SCALE=" << (c.scale_env ? c.scale_env : "");
  }
}

TEST_F(DisplayOptionsTest, ABadFactorIsRefusedWithTheUsageLineAndStatusTwo) {
  struct Case {
    const char* arguments;
    const char* scale_env;
  };
  const Case cases[] = {
      {"--scale 0", nullptr}, {"--scale 9", nullptr}, {"--scale x", nullptr}, {"", "0"}, {"", "9"},
      {"--fullscreen", "x"}};
  for (const Case& c : cases) {
    if (c.scale_env != nullptr) setenv("FONTPICK_SCALE", c.scale_env, 1);
    const int status = test::run_binary(dir_.path(), "at 10 capture shot.png\n", c.arguments);
    unsetenv("FONTPICK_SCALE");
    EXPECT_EQ(status, 2) << c.arguments;
    const test::Bytes err = test::read_file(dir_ / "stderr.txt");
    const std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("usage: fontpick"), std::string::npos) << c.arguments << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(test::read_file(dir_ / "stdout.txt").size(), 0u) << c.arguments;
    EXPECT_FALSE(test::fs::exists(dir_ / "shot.png")) << c.arguments << ": the program started";
  }
}

}  // namespace
}  // namespace fp
