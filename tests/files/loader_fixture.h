// Shared by the loader tests: a headless screen, a scratch directory and preview-sized Images.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/bmp_reader.h"
#include "files/file_bytes.h"
#include "files/file_source.h"
#include "files/load_block.h"
#include "platform/backend.h"
#include "platform/draw/image.h"
#include "platform/draw/screen_pixels.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"
#include "tests/files/bmp_builder.h"

namespace fp::testing {

// Bytes this process has read through read-like calls so far (the kernel's rchar).
inline std::uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// The preview's buffer: 512 x 9 at one byte per pixel, pitch 512, 4640 bytes, every pixel 0.
inline ImagePtr make_image(std::uint32_t width = 512, std::uint32_t height = 9) {
  const std::uint32_t pitch = (width + 15) / 16 * 16;
  auto image = std::make_unique<Image>(kImageHeaderSize + std::size_t{pitch} * height);
  image->set_field(0, kImageType);
  image->set_field(4, 1);
  image->set_field(8, width);
  image->set_field(12, height);
  image->set_field(16, pitch);
  return image;
}

inline Bytes bytes_of(const Image& image) {
  return Bytes(image.bytes().begin(), image.bytes().end());
}

inline std::uint8_t pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  return image.bytes()[kImageHeaderSize + std::size_t{y} * image.pitch() + x];
}

// A BMP loaded as load_block loads a long file: every byte past the first is fetched by offset.
inline std::int32_t load_bmp_by_offset(const std::string& path, Image& image) {
  RegularFile file;
  if (const std::int32_t r = file.open(path); r != 0) return r;
  FileSource source(file, 1, 0);
  if (source.failed()) return 3;
  return read_bmp(source, image, nullptr);
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
    char pattern[] = "/tmp/fp_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    reset_runtime("headless");
  }

  // Writes bytes to a file in the scratch directory and returns its path.
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Loads file through load_block and again by offset into equal fresh Images from the same
  // palette: both must give the same result, Image and palette.
  void expect_same_by_offset(const Bytes& file, ImagePtr (*fresh)()) {
    const std::string path = write("by_offset.bmp", file);
    const Palette palette_before = screen_pixels().palette;
    ImagePtr whole = fresh();
    const std::int32_t whole_result = load_block(path, *whole);
    const Palette whole_palette = screen_pixels().palette;
    screen_pixels().palette = palette_before;
    ImagePtr by_offset = fresh();
    EXPECT_EQ(load_bmp_by_offset(path, *by_offset), whole_result);
    EXPECT_EQ(bytes_of(*by_offset), bytes_of(*whole));
    EXPECT_EQ(screen_pixels().palette, whole_palette);
  }

  std::string dir_;
};

}  // namespace fp::testing
