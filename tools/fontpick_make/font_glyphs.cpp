/*
 * Turns a font file into a FontGlyphs that hands out one inked glyph per code point. The whole
 * file is first read into memory through zlib, then its content, not its name, picks the reader:
 * console font, hex font, FreeType, and last the BDF reader for a BDF file FreeType refuses. The
 * byte buffer is moved from step to step, and for the hex, BDF and FreeType readers it ends up
 * inside the returned object, because they keep reading from it. Error texts are phrases that
 * continue a sentence about the file.
 */
#include "tools/fontpick_make/font_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "tools/fontpick_make/bdf_glyphs.h"
#include "tools/fontpick_make/hex_glyphs.h"
#include "tools/fontpick_make/psf_glyphs.h"
#include "tools/psf_font.h"

namespace fp::make {

namespace {

constexpr const char* kFormats = "PSF, BDF, PCF, Windows FON or FNT, .hex, TrueType, OpenType";

// A reader that reads from the file's bytes, with the bytes it reads from.
class WithBytes final : public FontGlyphs {
 public:
  WithBytes(std::vector<std::uint8_t> bytes,
            std::unique_ptr<FontGlyphs> (*open)(std::span<const std::uint8_t>, std::string&))
      : bytes_(std::move(bytes)) {
    // Opened in the body rather than the initializer list: bytes_ and error_ exist by then, and
    // the reader gets a view of the member, not of the moved-from parameter.
    glyphs_ = open(bytes_, error_);
  }
  bool opened() const { return glyphs_ != nullptr; }
  const std::string& error() const { return error_; }
  // The forwarding methods dereference glyphs_, so they may be called only once opened() has
  // returned true.
  bool scalable() const override { return glyphs_->scalable(); }
  std::optional<Line> line() const override { return glyphs_->line(); }
  void set_pixel_size(int pixels) override { glyphs_->set_pixel_size(pixels); }
  std::optional<InkGlyph> glyph(char32_t code_point) override { return glyphs_->glyph(code_point); }

 private:
  std::vector<std::uint8_t> bytes_;  // never resized: the reader holds views into it
  std::string error_;
  // Declared after bytes_, so it is destroyed before the bytes it looks into.
  std::unique_ptr<FontGlyphs> glyphs_;
};

class FreeTypeGlyphs final : public FontGlyphs {
 public:
  ~FreeTypeGlyphs() override {
    // The face goes before its library, since FT_Done_FreeType also frees the faces still open.
    // bytes_ outlives both, as members are destroyed after this body.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // Takes the file's bytes, which the face reads from for as long as it lives; gives them back
  // when FreeType takes no font from them.
  bool open(std::vector<std::uint8_t>& bytes, std::string& error) {
    bytes_ = std::move(bytes);
    if (FT_Init_FreeType(&library_) != 0) {
      error = "cannot start FreeType";
      return false;
    }
    // The size is checked before the cast, as FT_Long has only 32 bits on some platforms.
    if (bytes_.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max()) ||
        FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0,
                           &face_) != 0) {
      face_ = nullptr;
      // The one failure that returns the bytes; after the others the caller's vector stays empty,
      // which open_font takes as the sign not to try the BDF reader.
      bytes = std::move(bytes_);
      error = std::string("is not a font fontpick-make reads (") + kFormats + ")";
      return false;
    }
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) {
      // A bitmap font of another registry (ISO 8859-5, KOI8-R): its own codes agree with
      // Unicode on ASCII, and only there.
      if (face_->num_charmaps < 1 || FT_Set_Charmap(face_, face_->charmaps[0]) != 0) {
        error = "has no character map";
        return false;
      }
      ascii_only_ = true;
    }
    scalable_ = FT_IS_SCALABLE(face_);
    if (!scalable_) {
      if (face_->num_fixed_sizes < 1) {
        error = "has neither outlines nor bitmaps";
        return false;
      }
      // The tallest strike that fits the cell, else the smallest.
      int pick = 0;
      for (int i = 1; i < face_->num_fixed_sizes; ++i) {
        const int h = face_->available_sizes[i].height;
        const int best = face_->available_sizes[pick].height;
        // Heights 6, 8, 12 pick 8: it beats 6, and 12 cannot replace a strike that fits. Heights
        // 16, 12, 14 pick 12, the smallest of those too tall.
        if ((h <= 8 && (best > 8 || h > best)) || (h > 8 && best > 8 && h < best)) pick = i;
      }
      if (FT_Select_Size(face_, pick) != 0) {
        error = "has a bitmap size FreeType cannot select";
        return false;
      }
    }
    return true;
  }

  bool scalable() const override { return scalable_; }
  std::optional<Line> line() const override {
    if (scalable_) return std::nullopt;
    const FT_Size_Metrics& m = face_->size->metrics;
    // The metrics are in 1/64 pixel, so adding 32 before the shift rounds to the nearest pixel.
    // The descender is negative below the baseline and is negated: 448 and -64 give a line of 7
    // and 1.
    return Line{static_cast<int>((m.ascender + 32) >> 6),
                static_cast<int>((-m.descender + 32) >> 6)};
  }
  void set_pixel_size(int pixels) override {
    // A width of 0 means the same as the height. A bitmap font keeps the strike chosen in open().
    if (scalable_) FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
  }

  std::optional<InkGlyph> glyph(char32_t code_point) override {
    if (ascii_only_ && code_point >= 0x80) return std::nullopt;
    const FT_UInt index = FT_Get_Char_Index(face_, code_point);
    // Index 0 is the font's placeholder for a missing character; returning it would put a box
    // where the layout should report the character as missing.
    if (index == 0) return std::nullopt;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    if (scalable_) flags |= FT_LOAD_NO_BITMAP;  // the outline, never an embedded grey bitmap
    if (FT_Load_Glyph(face_, index, flags) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
      return std::nullopt;
    const FT_Bitmap& b = slot->bitmap;
    InkGlyph g;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.ink.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    for (int r = 0; r < g.height; ++r) {
      // Rows are pitch bytes apart, which can be more than the pixels need.
      const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
      for (int c = 0; c < g.width; ++c) {
        bool on = false;
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
          // Eight pixels to a byte, the highest bit leftmost: column 10 is bit 5 of byte 1.
          on = (row[c / 8] >> (7 - c % 8) & 1) != 0;
        } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
          on = row[c] >= 128;  // a grey bitmap font, thresholded
        }
        g.ink[static_cast<std::size_t>(r * g.width + c)] = on ? 1 : 0;
      }
    }
    return g;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool scalable_ = false;
  bool ascii_only_ = false;  // no Unicode map: only ASCII code points are looked up
};

// The file's bytes, decompressed when it is gzip (zlib reads a plain file as it is).
bool read_font_bytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
  // Cleared so that a failed gzopen that sets no errno is reported as out of memory, not with a
  // stale error.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot be opened: ") + std::strerror(errno != 0 ? errno : ENOMEM);
    return false;
  }
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    const int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      int zerror = 0;
      const char* why = gzerror(file, &zerror);
      // The message belongs to the gzFile, so it is copied before gzclose.
      error = zerror == Z_ERRNO ? std::string("cannot be read: ") + std::strerror(errno)
                                : std::string("cannot be read: ") + why;
      gzclose(file);
      return false;
    }
    if (got == 0) break;
    // Counts decompressed bytes and is tested before they are appended, so a small gzip file
    // cannot grow the buffer past the limit.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxFontBytes) {
      gzclose(file);
      error = "is larger than " + std::to_string(kMaxFontBytes >> 20) + " MiB: not a font";
      return false;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  return true;
}

}  // namespace

std::unique_ptr<FontGlyphs> open_font(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!read_font_bytes(path, bytes, error)) return nullptr;
  if (is_psf(bytes)) {
    auto font = parse_psf(bytes, error);
    if (!font) {
      error = "is a broken console font: " + error;
      return nullptr;
    }
    return psf_glyphs(std::move(*font));
  }
  if (is_hex(bytes)) {
    auto font = std::make_unique<WithBytes>(std::move(bytes), hex_glyphs);
    if (!font->opened()) error = "is " + font->error();
    return font->opened() ? std::move(font) : nullptr;
  }
  // Worked out before open() below, which moves the bytes away.
  const bool bdf = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                       .starts_with("STARTFONT");
  auto font = std::make_unique<FreeTypeGlyphs>();
  if (font->open(bytes, error)) return font;
  // For a file that is not BDF, the error set by open() stands.
  if (!bdf || bytes.empty()) return nullptr;
  // FreeType's BDF reader is strict (STARTPROPERTIES, SWIDTH); ours takes what it can.
  auto own = std::make_unique<WithBytes>(std::move(bytes), bdf_glyphs);
  if (own->opened()) return own;
  error = "is " + own->error();
  return nullptr;
}

}  // namespace fp::make
