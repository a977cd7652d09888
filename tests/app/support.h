// Shared helpers of the application tests: a scratch working directory, font-image and font
// files made on the spot, running the real binary in script mode, and reading its captures.
#pragma once

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/screen_pixels.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "platform/text/text_font.h"
#include "platform/types.h"
#include "widgets/program_state.h"

namespace fp::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh headless 640 x 480 screen with the 8 x 16 text font, as start-up leaves it, and the
// program-wide state at its start values.
inline void open_test_screen() {
  reset_runtime("headless");
  open_screen(640, 480, 8, 1, true, 0);
  set_text_rows(std::nullopt, 30);
  reset_program_state();
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

inline Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void put_u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(Bytes& b, std::uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}

// A fresh directory under /tmp, removed again at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "fontpick-app-XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Changes the working directory for the lifetime of the object.
class ChangeDir {
 public:
  explicit ChangeDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ChangeDir() { fs::current_path(old_); }
  ChangeDir(const ChangeDir&) = delete;
  ChangeDir& operator=(const ChangeDir&) = delete;

 private:
  fs::path old_;
};

// A 512 x 9 one-byte-per-pixel image as a 0xFE block file: pixel (x, y) is pixel(x, y).
using PixelFn = std::function<std::uint8_t(std::int32_t x, std::int32_t y)>;
inline Bytes block_image(const PixelFn& pixel) {
  Bytes b{0xFE};
  put_u32(b, 32 + 512 * 9);
  for (std::uint32_t v : {7u, 1u, 512u, 9u, 512u, 0u, 0u, 0u}) put_u32(b, v);
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 512; ++x) b.push_back(pixel(x, y));
  return b;
}

// A bottom-up 4-bit 512 x 9 BMP with a 16-entry colour table.
inline Bytes bmp4(const std::array<Rgb, 16>& colours, const PixelFn& pixel) {
  constexpr std::uint32_t kRowBytes = 256;
  constexpr std::uint32_t kOffset = 14 + 40 + 16 * 4;
  Bytes b{'B', 'M'};
  put_u32(b, kOffset + kRowBytes * 9);
  put_u32(b, 0);
  put_u32(b, kOffset);
  for (std::uint32_t v : {40u, 512u, 9u}) put_u32(b, v);
  put_u16(b, 1);  // planes
  put_u16(b, 4);  // bits per pixel
  for (std::uint32_t v : {0u, kRowBytes * 9, 2835u, 2835u, 16u, 0u}) put_u32(b, v);
  for (const Rgb& c : colours) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    b.push_back(0);
  }
  for (std::int32_t y = 8; y >= 0; --y)
    for (std::int32_t x = 0; x < 512; x += 2)
      b.push_back(static_cast<std::uint8_t>((pixel(x, y) & 15) << 4 | (pixel(x + 1, y) & 15)));
  return b;
}

// The sixteen default colours with some replaced.
inline std::array<Rgb, 16> default_colours() {
  std::array<Rgb, 16> c{};
  for (std::size_t i = 0; i < 16; ++i) c[i] = default_palette()[i];
  return c;
}

inline std::uint32_t xrgb(const Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}
inline std::uint32_t xrgb(std::int32_t index) {
  return xrgb(default_palette()[static_cast<std::size_t>(index)]);
}

// The built-in 8 x 16 glyphs, and a glyph table as a 0xFE "font16" file would set it.
using GlyphBytes = std::array<std::uint8_t, 4096>;
inline GlyphBytes builtin_glyphs() {
  GlyphBytes g{};
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = kBuiltinGlyphs[kGlyphTableOffset + i];
  return g;
}

// Ink of text drawn with its first cell's top-left pixel at (px, py), or false.
inline bool ink_at(const GlyphBytes& glyphs, const std::string& text, std::int32_t px,
                   std::int32_t py, std::int32_t x, std::int32_t y) {
  if (x < px || y < py || y >= py + 16) return false;
  const std::size_t cell = static_cast<std::size_t>((x - px) / 8);
  if (cell >= text.size()) return false;
  const auto code = static_cast<std::uint8_t>(text[cell]);
  const std::uint8_t row = glyphs[code * 16u + static_cast<std::size_t>(y - py)];
  return ((row >> ((x - px) % 8)) & 1) != 0;
}

// An RGB frame, as the program presented and captured it.
struct Frame {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

inline bool read_png(const fs::path& path, Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  frame.width = static_cast<std::int32_t>(image.width);
  frame.height = static_cast<std::int32_t>(image.height);
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i)
    frame.pixels[i] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                      static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

// Whether every pixel of the inclusive rectangle has the colour.
inline bool all_pixels(const Frame& f, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2, std::uint32_t colour) {
  for (std::int32_t y = y1; y <= y2; ++y)
    for (std::int32_t x = x1; x <= x2; ++x)
      if (f.at(x, y) != colour) return false;
  return true;
}

// The first pixel of the inclusive rectangle that differs from text drawn in ink over paper
// at (px, py), as "x,y"; "" when all match.
inline std::string text_mismatch(const Frame& f, const GlyphBytes& glyphs, const std::string& text,
                                 std::int32_t px, std::int32_t py, std::uint32_t ink,
                                 std::uint32_t paper, std::int32_t x1, std::int32_t y1,
                                 std::int32_t x2, std::int32_t y2) {
  for (std::int32_t y = y1; y <= y2; ++y)
    for (std::int32_t x = x1; x <= x2; ++x) {
      const std::uint32_t want = ink_at(glyphs, text, px, py, x, y) ? ink : paper;
      if (f.at(x, y) != want) return std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

// Runs the real program headless in dir with the script and the arguments (given to the shell
// as they are); returns its exit status (-1 when it did not exit normally). Its stdout and
// stderr go to files in dir.
inline int run_binary(const fs::path& dir, const std::string& script,
                      const std::string& args = "") {
  write_text(dir / "script.txt", script);
  const std::string command = "cd '" + dir.string() +
                              "' && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt '" +
                              FONTPICK_BINARY + "' " + args + " >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Names of the regular files in dir as a listing returns them (directory order, no dot files).
inline std::vector<std::string> listing_order(const fs::path& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (name[0] == '.' || stat((dir / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(d);
  return names;
}

}  // namespace fp::test
