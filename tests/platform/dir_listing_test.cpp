#include "platform/os/dir_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/runtime.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// A scratch working directory holding fonts/ with one entry of every kind.
class DirListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_runtime();
    old_cwd_ = fs::current_path();
    char tmpl[] = "/tmp/fontpick-listing-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::current_path(root_);
    fs::create_directory("fonts");
    touch("fonts/plain.fnt", 0644);
    touch("fonts/ro.fnt", 0444);
    touch("fonts/.hidden", 0644);
    touch("fonts/notes.txt", 0644);
    fs::create_directory("fonts/sub");
    fs::create_directory("fonts/.hiddendir");
    fs::create_directory("fonts/rodir");
    ASSERT_EQ(chmod("fonts/rodir", 0555), 0);
    ASSERT_EQ(mkfifo("fonts/pipe", 0644), 0);
    fs::create_symlink("plain.fnt", "fonts/link.fnt");
    fs::create_symlink("missing", "fonts/dangling");
  }
  void TearDown() override {
    reset_runtime();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  static void touch(const char* path, mode_t mode) {
    std::ofstream(path) << "x";
    ASSERT_EQ(chmod(path, mode), 0);
  }

  static Names list(const std::string& pattern, std::int32_t mask) {
    Names names;
    for (std::string name = dir_first(pattern, mask); !name.empty(); name = dir_next()) {
      EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
    }
    EXPECT_FALSE(runtime().listing) << "a listing that ran out stays open";
    return names;
  }

  static std::size_t open_fds() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
  }

  fs::path old_cwd_;
  fs::path root_;
};

// Attributes in the scratch directory: plain.fnt, notes.txt, link.fnt 32; ro.fnt 33;
// .hidden 34; sub, ".", ".." 16; rodir 17; .hiddendir 18; pipe 4; dangling 5 (a link to
// nothing is neither file nor directory, and cannot be written through).
TEST_F(DirListingTest, MaskSelectsByAttributes) {
  const Names files = {"plain.fnt", "notes.txt", "link.fnt"};
  auto with = [](Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  struct Case {
    std::int32_t mask;
    Names names;
  };
  const Case cases[] = {
      {33, with(files, {"ro.fnt"})},  // what the file dialog asks for
      {0, files},                     // archive is accepted without the directory bit
      {32, files},
      {1, with(files, {"ro.fnt"})},
      {16, {".", "..", "sub"}},  // the directory bit: archive no longer implied
      {17, {".", "..", "sub", "rodir"}},
      {18, {".", "..", "sub", ".hiddendir"}},
      {48, with(files, {".", "..", "sub"})},
      {34, with(files, {".hidden"})},
      {4, with(files, {"pipe"})},
      {5, with(files, {"ro.fnt", "pipe", "dangling"})},
      {33 + 256 + 1024, with(files, {"ro.fnt"})},  // high mask bits change nothing
      {63, with(files, {"ro.fnt", ".hidden", ".", "..", "sub", "rodir", ".hiddendir", "pipe",
                        "dangling"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(list("fonts/*", c.mask), c.names);
  }
}

TEST_F(DirListingTest, PatternGivesDirectoryAndGlob) {
  struct Case {
    std::string pattern;
    std::int32_t mask;
    Names names;
  };
  const Case cases[] = {
      {"fonts/*.fnt", 33, {"plain.fnt", "ro.fnt", "link.fnt"}},
      {"fonts/?o.*", 33, {"ro.fnt"}},
      {"fonts/.*", 18, {".", "..", ".hiddendir"}},
      {"*", 16, {".", "..", "fonts"}},  // no directory part: the working directory
      {"fonts/sub/*", 16, {".", ".."}},
      {"missing/*", 63, {}},
      {"fonts/plain.fnt/*", 63, {}},  // not a directory
      {"fonts/", 63, {}},             // an empty glob matches no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(list(c.pattern, c.mask), c.names);
  }
}

TEST_F(DirListingTest, NamesAreBareAndComeInFileSystemOrder) {
  std::vector<std::string> expected;
  for (const auto& entry : fs::directory_iterator(root_ / "fonts")) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      expected.push_back(entry.path().filename().string());
    }
  }
  std::vector<std::string> got;
  for (std::string name = dir_first("fonts/*", 33); !name.empty(); name = dir_next()) {
    got.push_back(name);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(DirListingTest, ClosesListingsItReplacesOrFinishes) {
  const std::size_t baseline = open_fds();
  EXPECT_FALSE(dir_first("fonts/*", 63).empty());
  EXPECT_EQ(open_fds(), baseline + 1);
  EXPECT_FALSE(dir_first("fonts/*", 63).empty());  // the first one is closed, not leaked
  EXPECT_EQ(open_fds(), baseline + 1);
  EXPECT_EQ(dir_first("missing/*", 63), "");
  EXPECT_EQ(open_fds(), baseline);
  EXPECT_EQ(dir_next(), "");

  // A restarted listing begins again from the top.
  const Names all = list("fonts/*", 33);
  EXPECT_EQ(open_fds(), baseline);
  dir_first("fonts/*", 33);
  Names again = list("fonts/*", 33);
  EXPECT_EQ(again, all);
  EXPECT_EQ(dir_next(), "");
}

}  // namespace
}  // namespace fp
