// The watch on the files a frame looked at: every change that can make the next look see
// another file or other bytes is told, changes to other names are not, and a name the watch
// cannot see surely keeps the frame from resting.
#include "platform/os/file_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fp {
namespace {

namespace fs = std::filesystem;

class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    char tmpl[] = "/tmp/fontpick-watch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  static void put(const char* name, const std::string& text) { std::ofstream(name) << text; }

  // Whether the watch tells of a change within a while (a change told late would be a frame
  // shown late).
  static bool told(FileWatch& watch) {
    const int fd = watch.descriptor();
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 200) == 1 && watch.changed();
  }

  fs::path old_cwd_;
  fs::path root_;
};

TEST_F(FileWatchTest, EveryChangeToTheNameIsToldAndOthersAreNot) {
  struct Case {
    const char* what;
    bool exists;  // p.bmp is there before the look
    std::function<void()> change;
    bool told;
  };
  const Case cases[] = {
      {"written in place", true, [] { std::ofstream("p.bmp", std::ios::app) << "more"; }, true},
      {"cut short", true, [] { ASSERT_EQ(truncate("p.bmp", 1), 0); }, true},
      {"its mode changed", true, [] { ASSERT_EQ(chmod("p.bmp", 0600), 0); }, true},
      {"removed", true, [] { ASSERT_EQ(unlink("p.bmp"), 0); }, true},
      {"another renamed over it", true,
       [] {
         put("other", "y");
         ASSERT_EQ(std::rename("other", "p.bmp"), 0);
       },
       true},
      {"renamed away", true, [] { ASSERT_EQ(std::rename("p.bmp", "gone"), 0); }, true},
      {"written through another name", true,
       [] {
         ASSERT_EQ(link("p.bmp", "alias"), 0);
         std::ofstream("alias", std::ios::app) << "more";
       },
       true},
      {"created where there was none", false, [] { put("p.bmp", "x"); }, true},
      {"another file written", true, [] { put("other", "y"); }, false},
      {"another file created and removed", false,
       [] {
         put("other", "y");
         ASSERT_EQ(unlink("other"), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"p.bmp", "other", "gone", "alias"}) unlink(name);
    if (c.exists) put("p.bmp", "x");
    FileWatch watch;
    watch.before_look("p.bmp");
    ASSERT_TRUE(watch.frame_ends_quiet());
    c.change();
    EXPECT_EQ(told(watch), c.told);
  }
}

TEST_F(FileWatchTest, ANameTheWatchCannotSeeSurelyKeepsTheFrameFromResting) {
  fs::create_directory("fonts");
  put("fonts/a.bmp", "x");
  put("target", "x");
  ASSERT_EQ(symlink("target", "link.bmp"), 0);
  for (const char* name : {"fonts/a.bmp", "link.bmp", "", ".", ".."}) {
    SCOPED_TRACE(name);
    FileWatch watch;
    watch.before_look(name);
    EXPECT_FALSE(watch.frame_ends_quiet());
    // The next frame, looking at nothing, may rest again.
    EXPECT_TRUE(watch.frame_ends_quiet());
  }
}

TEST_F(FileWatchTest, ANameTheLastFrameDidNotLookAtIsNoLongerWatched) {
  put("a", "x");
  put("b", "x");
  FileWatch watch;
  watch.before_look("a");
  ASSERT_TRUE(watch.frame_ends_quiet());
  watch.before_look("b");
  ASSERT_TRUE(watch.frame_ends_quiet());
  put("a", "changed");
  EXPECT_FALSE(told(watch));
  put("b", "changed");
  EXPECT_TRUE(told(watch));
  // A change between the look and the frame's end keeps that frame from resting.
  watch.before_look("a");
  put("a", "again");
  EXPECT_FALSE(watch.frame_ends_quiet());
}

TEST_F(FileWatchTest, AtMostSoManyNamesAreWatched) {
  FileWatch watch;
  for (std::size_t i = 0; i < kMostWatchedNames; ++i) watch.before_look("n" + std::to_string(i));
  EXPECT_TRUE(watch.frame_ends_quiet());
  for (std::size_t i = 0; i <= kMostWatchedNames; ++i) watch.before_look("n" + std::to_string(i));
  EXPECT_FALSE(watch.frame_ends_quiet());
}

}  // namespace
}  // namespace fp
