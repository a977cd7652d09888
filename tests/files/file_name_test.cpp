// Names that are not regular files give result 2 at once and touch nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/file_bytes.h"
#include "files/load_block.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

class FileNameTest : public LoaderTest {
 protected:
  // Every name goes through both load_block forms; each must give 2 and leave all as it was.
  void expect_cannot_open(const std::string& name) {
    SCOPED_TRACE(name.substr(0, 80));
    Bytes table(4096, 0x5A);
    EXPECT_EQ(load_block(name, table), 2);
    EXPECT_EQ(table, Bytes(4096, 0x5A));
    ImagePtr image = make_image();
    const Bytes before = bytes_of(*image);
    const Palette palette_before = screen_pixels().palette;
    EXPECT_EQ(load_block(name, *image), 2);
    EXPECT_EQ(bytes_of(*image), before);
    EXPECT_EQ(screen_pixels().palette, palette_before);
  }
};

TEST_F(FileNameTest, NamesThatAreNotRegularFiles) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading would block
  std::filesystem::create_directory(dir_ + "/fonts");
  std::filesystem::create_symlink(dir_ + "/nowhere", dir_ + "/dangling");
  std::filesystem::create_symlink(dir_ + "/loop_b", dir_ + "/loop_a");
  std::filesystem::create_symlink(dir_ + "/loop_a", dir_ + "/loop_b");
  std::filesystem::create_symlink(fifo, dir_ + "/to_fifo");

  for (const std::string& name :
       {std::string(), dir_ + "/fonts", dir_ + "/fonts/", std::string("."), fifo, dir_ + "/to_fifo",
        std::string("/dev/zero"), std::string("/dev/null"), dir_ + "/dangling", dir_ + "/loop_a",
        dir_ + "/missing", std::string(5000, 'a'), dir_ + "/" + std::string(300, 'b'),
        std::string("font16\0x", 8)})
    expect_cannot_open(name);
  if (access("/dev/tty", F_OK) == 0) expect_cannot_open("/dev/tty");
}

// Only the first 259 bytes of a name count: a longer name opens the file they name.
TEST_F(FileNameTest, NamesAreCutTo259Bytes) {
  std::string name = dir_ + "/";
  name += std::string(kMaxNameLength - name.size() - 4, 'f') + ".fnt";
  ASSERT_EQ(name.size(), kMaxNameLength);
  write(name.substr(dir_.size() + 1), build_block(0xFE, 2, {7, 9}));
  Bytes table(4, 0);
  EXPECT_EQ(load_block(name + "-and-more-ignored", table), 0);
  EXPECT_EQ(table, (Bytes{7, 9, 0, 0}));
}

// A symlink to a regular file is that file; "/" separates directories.
TEST_F(FileNameTest, SymlinkToARegularFileAndSubdirectories) {
  std::filesystem::create_directory(dir_ + "/fonts");
  write("fonts/a", build_block(0xFD, 1, {42}));
  std::filesystem::create_symlink(dir_ + "/fonts/a", dir_ + "/link");
  for (const std::string& name : {dir_ + "/fonts/a", dir_ + "/link"}) {
    Bytes table(2, 0);
    EXPECT_EQ(load_block(name, table), 0) << name;
    EXPECT_EQ(table, (Bytes{42, 0})) << name;
  }
}

}  // namespace
}  // namespace fp::testing
