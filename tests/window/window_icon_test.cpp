/*
 * Checks how the window icon's file is found from the program's path and how a PNG is decoded to
 * RGBA pixels. The lookup cases build a small install tree in a scratch directory and compare the
 * path returned, an empty path standing for no icon. The decoding cases read the build's real
 * icon, then files that must give empty pixels, some of them PNG headers assembled byte by byte
 * with a valid checksum.
 */
#include "platform/backends/sdl/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fp::test {
namespace {

namespace fs = std::filesystem;

class WindowIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps tests apart, but the seed can repeat between runs, so leftovers are
    // cleared before the directory is made.
    dir_ = fs::temp_directory_path() /
           ("fontpick-icon-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The default single byte is no PNG, which is enough for the lookup cases: they depend on the
  // file being there, not on its content.
  fs::path put(const fs::path& relative, const std::vector<std::uint8_t>& bytes = {1}) {
    const fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  fs::path dir_;
};

const fs::path kInstalled = "share/icons/hicolor/48x48/apps/fontpick.png";

TEST_F(WindowIconTest, TheInstalledIconComesFirstThenTheBuildTreesElseNone) {
  const fs::path program = dir_ / "bin/fontpick";
  EXPECT_EQ(window_icon_file(program), fs::path());
  const fs::path beside = put("bin/generated/fontpick.png");
  EXPECT_EQ(window_icon_file(program), beside);
  const fs::path installed = put(kInstalled);
  // Both sides are resolved first, since the same file may be spelled differently, for instance
  // through "..".
  EXPECT_EQ(fs::weakly_canonical(window_icon_file(program)), fs::weakly_canonical(installed));
  // A directory in the icon's place is no icon.
  fs::remove_all(dir_ / "share");
  fs::remove(beside);
  fs::create_directories(dir_ / kInstalled);
  EXPECT_EQ(window_icon_file(program), fs::path());
}

TEST_F(WindowIconTest, TheBuildsIconReadsAs48By48Rgba) {
  const fs::path program = FONTPICK_BINARY;
  const fs::path file = window_icon_file(program);
  ASSERT_EQ(file, program.parent_path() / "generated/fontpick.png");
  const IconPixels icon = read_icon_png(file);
  EXPECT_EQ(icon.width, 48);
  EXPECT_EQ(icon.height, 48);
  EXPECT_EQ(icon.rgba.size(), 48u * 48u * 4u);
}

// Bitwise CRC-32, low bit first; 0u - (crc & 1u) is all ones when the low bit is set, so the
// polynomial is applied only then.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG signature and a well-formed IHDR chunk for an 8-bit RGBA picture, no pixel data.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_u32(png, 13);
  // The checksum covers the chunk's type and data but not its length, so it starts here, at offset
  // 12: 8 signature bytes plus 4 of length.
  const std::size_t type_at = png.size();
  for (char c : std::string("IHDR")) png.push_back(static_cast<std::uint8_t>(c));
  put_u32(png, width);
  put_u32(png, height);
  // Bit depth 8, colour type 6 (RGBA), then default compression, filter and no interlacing; with
  // two 4-byte sides that makes the 13 bytes announced.
  for (std::uint8_t b : {8, 6, 0, 0, 0}) png.push_back(b);
  put_u32(png, crc32(png, type_at));
  return png;
}

TEST_F(WindowIconTest, WhatIsNoIconWithinBoundsReadsAsNone) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"not a PNG", {'B', 'M', 0, 0}},
      {"empty", {}},
      {"wider than the bound", png_header(kMaxIconSide + 1, 16)},
      {"taller than the bound", png_header(16, kMaxIconSide + 1)},
      {"huge", png_header(0x7FFFFFFF, 0x7FFFFFFF)},
      {"header without pixels", png_header(16, 16)},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file, as opening it for output truncates it.
    const IconPixels icon = read_icon_png(put("icon.png", c.bytes));
    EXPECT_TRUE(icon.rgba.empty()) << c.name;
  }
  EXPECT_TRUE(read_icon_png(dir_ / "missing.png").rgba.empty());
}

}  // namespace
}  // namespace fp::test
