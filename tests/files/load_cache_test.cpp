// The cached load against the plain one: after every change to the file a name gives (written
// in place, resized, renamed over, removed, replaced by a FIFO or a device), the next load gives
// the same result, Image and palette as load_block, and a file left alone is not read again.
#include "files/load_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "files/file_source.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

// Files written in the test look as if they had settled long ago.
std::int64_t clock_ahead() {
  return realtime_ns() + 100 * kSettledNs;
}

// A file system that counts its changes, as the page's does: the test moves the count.
std::uint64_t g_changes = 0;
std::optional<std::uint64_t> counted_changes() {
  return g_changes;
}

Bytes block_image(std::uint8_t seed, std::uint32_t width = 512) {
  const std::uint32_t pitch = (width + 15) / 16 * 16;
  Bytes pixels(std::size_t{pitch} * 9);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 5 + seed);
  const Bytes payload = image_payload(1, width, 9, pitch, pixels);
  return build_block(0xFE, static_cast<std::uint32_t>(payload.size()), payload);
}

Bytes bmp_with_colours(std::uint8_t seed) {
  std::vector<Rgb> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = test_colour(i + seed);
  Picture picture(9, std::vector<std::uint8_t>(512));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 512; ++x) picture[y][x] = static_cast<std::uint8_t>(x + y + seed);
  return build_bmp(BmpFields{}.with_palette(colours).with_picture(picture));
}

// A BMP whose pixel rows start far past its headers (its offset field says where).
Bytes bmp_after_gap(std::uint8_t seed) {
  Bytes bmp = bmp_with_colours(seed);
  constexpr std::size_t kHeaders = 14 + 40 + 1024;
  constexpr std::size_t kGap = 3 * kLongFileHead;
  bmp.insert(bmp.begin() + kHeaders, kGap, 0);
  put_u32(bmp, 10, static_cast<std::uint32_t>(kHeaders + kGap));
  return bmp;
}

Bytes padded(Bytes bytes, std::size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

class LoadCacheTest : public LoaderTest {
 protected:
  // The file's status-change stamp, or 0 when there is none.
  std::int64_t changed_ns() const {
    FileStamp stamp;
    return stamp_of(path_, stamp) == 0 ? stamp.changed_ns : 0;
  }
  // Runs change until the name's stamp differs from before, as any real change some time later
  // does: two writes within one step of the file system's clock may carry the same stamp.
  void change_file(const std::function<void()>& change) {
    const std::int64_t before = changed_ns();
    for (int i = 0; i < 200; ++i) {
      change();
      if (changed_ns() != before || changed_ns() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the file's stamp did not change";
  }
  void put(const Bytes& bytes) { write("f", bytes); }

  // The cached load and the plain one, each from the same palette into a fresh Image.
  void expect_as_plain(const char* step) {
    SCOPED_TRACE(step);
    const Palette before = screen_pixels().palette;
    ImagePtr plain = make_image();
    const std::int32_t plain_result = load_block(path_, *plain);
    const Palette plain_palette = screen_pixels().palette;
    screen_pixels().palette = before;
    ImagePtr cached = make_image();
    EXPECT_EQ(load_block(cache_, path_, *cached), plain_result);
    EXPECT_EQ(bytes_of(*cached), bytes_of(*plain));
    EXPECT_EQ(screen_pixels().palette, plain_palette);
  }
  // A load that finds the file unchanged reads none of it.
  void expect_not_read_again(const char* step) {
    SCOPED_TRACE(step);
    ImagePtr image = make_image();
    load_block(cache_, path_, *image);
    const std::uint64_t baseline_start = bytes_read_so_far();
    const std::uint64_t baseline = bytes_read_so_far() - baseline_start;
    const std::uint64_t start = bytes_read_so_far();
    load_block(cache_, path_, *image);
    EXPECT_LE(bytes_read_so_far() - start, baseline + 64);
  }

  void SetUp() override {
    LoaderTest::SetUp();
    path_ = dir_ + "/f";
    cache_.clock = clock_ahead;
  }

  // The table of changes, each made through changing (which may count it).
  void run_every_change(const std::function<void(const std::function<void()>&)>& changing);
  // Clears the directory for the next pass over the table.
  void remove_all_but_the_directory() {
    for (const char* name : {"f", "other"}) unlink((dir_ + "/" + name).c_str());
  }

  std::string path_;
  LoadCache cache_;
};

TEST_F(LoadCacheTest, EveryChangeOfTheFileShowsAtTheNextLoad) {
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "the file system counts its changes" : "no count: stat alone");
    cache_ = LoadCache{};
    cache_.clock = clock_ahead;
    if (counted) cache_.tree_version = counted_changes;
    run_every_change([&](const std::function<void()>& change) {
      change();
      ++g_changes;
    });
    remove_all_but_the_directory();
  }
}

// With the count unmoved the name is not even looked at: the kept bytes are the file's, so a
// change the count did not see shows only once it moves.
TEST_F(LoadCacheTest, AnUnmovedCountSkipsTheLookAndAMovedOneSeesEveryChange) {
  cache_.tree_version = counted_changes;
  put(block_image(1));
  ImagePtr first = make_image();
  ASSERT_EQ(load_block(cache_, path_, *first), 0);
  ASSERT_EQ(unlink(path_.c_str()), 0);
  ImagePtr again = make_image();
  EXPECT_EQ(load_block(cache_, path_, *again), 0);
  EXPECT_EQ(bytes_of(*again), bytes_of(*first));
  ++g_changes;
  EXPECT_EQ(load_block(cache_, path_, *again), kResultCannotOpen);
  // Another name is looked at whatever the count says.
  put(block_image(2));
  ++g_changes;
  ASSERT_EQ(load_block(cache_, path_, *again), 0);
  EXPECT_EQ(load_block(cache_, dir_ + "/missing", *again), kResultCannotOpen);
}

void LoadCacheTest::run_every_change(
    const std::function<void(const std::function<void()>&)>& changing) {
  const std::string other = dir_ + "/other";
  struct Step {
    const char* what;
    std::function<void()> change;
    bool kept;  // whether the next loads find it unchanged without reading it
  };
  const Step steps[] = {
      {"a block file", [&] { put(block_image(1)); }, true},
      {"new content, same size, same file",
       [&] {
         const Bytes b = block_image(2);
         const int fd = open(path_.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(pwrite(fd, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
         close(fd);
       },
       true},
      {"a narrower image: a new size", [&] { put(block_image(3, 256)); }, true},
      {"a BMP with its own colours", [&] { put(bmp_with_colours(4)); }, true},
      {"another BMP renamed over it",
       [&] {
         write("other", bmp_with_colours(5));
         ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
       },
       true},
      {"cut short", [&] { ASSERT_EQ(truncate(path_.c_str(), 100), 0); }, true},
      {"removed", [&] { ASSERT_EQ(unlink(path_.c_str()), 0); }, false},
      {"back again", [&] { put(block_image(6)); }, true},
      {"a FIFO in its place",
       [&] {
         ASSERT_EQ(unlink(path_.c_str()), 0);
         ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
       },
       false},
      {"a link to /dev/zero",
       [&] {
         ASSERT_EQ(unlink(path_.c_str()), 0);
         ASSERT_EQ(symlink("/dev/zero", path_.c_str()), 0);
       },
       false},
      {"a file again",
       [&] {
         ASSERT_EQ(unlink(path_.c_str()), 0);
         put(block_image(7));
       },
       true},
      // A long file keeps what its load read: the head, and for a BMP the rows beyond it.
      {"a long block file", [&] { put(padded(block_image(8), kWholeFileLimit + 1)); }, true},
      {"a long BMP", [&] { put(padded(bmp_with_colours(9), 1 << 20)); }, true},
      {"a long BMP whose rows lie beyond the head",
       [&] { put(padded(bmp_after_gap(10), 1 << 20)); }, true},
      // Run-length data read on and on, further than is kept: loaded plainly each time.
      {"a long run-length BMP", [&] { put(padded(endless_rle_bmp(), 1 << 20)); }, false},
  };
  for (const Step& step : steps) {
    change_file([&] { changing(step.change); });
    expect_as_plain(step.what);
    // Loaded again while unchanged: still what a plain load gives, the palette written again.
    screen_pixels().palette = default_palette();
    expect_as_plain(step.what);
    if (step.kept) expect_not_read_again(step.what);
  }
}

// A file written moments ago may be written again within the same step of the file system's
// clock, with the same size: it is read again until it has settled.
TEST_F(LoadCacheTest, AFreshlyWrittenFileIsReadAgainEveryTime) {
  cache_.clock = realtime_ns;
  for (std::uint8_t seed = 0; seed < 20; ++seed) {
    put(block_image(seed));
    ImagePtr expected = make_image();
    ASSERT_EQ(load_block(path_, *expected), 0);
    ImagePtr cached = make_image();
    ASSERT_EQ(load_block(cache_, path_, *cached), 0);
    ASSERT_EQ(bytes_of(*cached), bytes_of(*expected)) << "write " << int{seed};
  }
}

// Names that must never be opened or read, kept or not: FIFOs and devices give result 2 at
// once and read nothing.
TEST_F(LoadCacheTest, FifosAndDevicesAreNeitherOpenedNorRead) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/urandom"),
                                  std::string("/dev/null"), std::string("/dev/tty")}) {
    SCOPED_TRACE(name);
    ImagePtr image = make_image();
    const Bytes before = bytes_of(*image);
    const std::uint64_t start = bytes_read_so_far();
    EXPECT_EQ(load_block(cache_, name, *image), kResultCannotOpen);
    EXPECT_LT(bytes_read_so_far() - start, 1024u);
    EXPECT_EQ(bytes_of(*image), before);
  }
}

}  // namespace
}  // namespace fp::testing
