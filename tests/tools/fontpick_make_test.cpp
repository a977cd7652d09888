// fontpick-make, the real binary: what it makes is read back with the program's own readers
// (load_block into the preview's Image, then the preview itself), against the fonts' glyphs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/load_block.h"
#include "platform/draw/screen_pixels.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "tests/app/support.h"
#include "tools/fontpick_make/image_bytes.h"
#include "tools/psf_font.h"
#include "widgets/font_preview.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const std::string kVga8 = FONTPICK_CONSOLEFONTS "/Uni2-VGA8.psf.gz";

struct Made {
  int status = -1;
  std::string out;  // stdout
  std::string err;  // stderr
  Bytes file;       // what was written, or nothing
};

std::string text_of(const fs::path& path) {
  const Bytes b = test::read_file(path);
  return std::string(b.begin(), b.end());
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The file a Debian package installed whose path ends in `suffix`, or "" when it is not there.
std::string package_file(const std::string& package, const std::string& suffix) {
  const std::string command = "dpkg -L " + package + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string found;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string path = line;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (found.empty() && path.ends_with(suffix) && fs::is_regular_file(path)) found = path;
  }
  pclose(pipe);
  return found;
}

// The 512 x 9 picture as the preview reads it: load_block into the preview's Image.
struct Picture {
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 512 + x)]; }
  // Cell c's rows as bytes, bit 0 the leftmost pixel, ink wherever the pixel is `ink`.
  std::array<std::uint8_t, 8> cell(int c, std::uint8_t ink) const {
    std::array<std::uint8_t, 8> rows{};
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (at(c * 8 + k, 1 + r) == ink) rows[static_cast<std::size_t>(r)] |= 1u << k;
    return rows;
  }
  bool blank(int c, std::uint8_t paper) const {
    for (int r = 1; r <= 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (at(c * 8 + k, r) != paper) return false;
    return true;
  }
};

class FontpickMakeTest : public ::testing::Test {
 protected:
  void SetUp() override { test::open_test_screen(); }
  void TearDown() override { reset_runtime(); }

  // Runs fontpick-make in the scratch directory; `out` is the file it is expected to write.
  // `env` goes before the command: NAME=VALUE settings.
  Made make(const std::string& args, const std::string& out = "", const std::string& env = "") {
    const std::string command = "cd '" + dir_.path().string() + "' && " + env + " '" +
                                FONTPICK_MAKE_BINARY "' " + args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Made m;
    m.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.out = text_of(dir_ / "stdout.txt");
    m.err = text_of(dir_ / "stderr.txt");
    fs::remove(dir_ / "stdout.txt");
    fs::remove(dir_ / "stderr.txt");
    if (!out.empty() && fs::exists(dir_ / out)) m.file = test::read_file(dir_ / out);
    return m;
  }

  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename());
    return names;
  }

  // Loads the file as the preview does (no palette buffer: a BMP's colours become the screen's).
  Picture load(const std::string& name) const {
    ImagePtr image = create_image(512, 9, std::nullopt, 0);
    EXPECT_TRUE(image);
    Picture p;
    if (!image) return p;
    EXPECT_EQ(load_block((dir_ / name).string(), *image, nullptr), kResultOk) << name;
    EXPECT_EQ(image->width(), 512u);
    EXPECT_EQ(image->height(), 9u);
    const auto bytes = image->bytes().subspan(kImageHeaderSize, 512 * 9);
    p.pixels.assign(bytes.begin(), bytes.end());
    return p;
  }

  // The dialog's preview pane of the file: its strips start at screen pixel (442, 92).
  static std::uint8_t screen(int x, int y) {
    return screen_pixels().pixels[static_cast<std::size_t>(y * 640 + x)];
  }
  void preview(const std::string& name) const {
    test::ChangeDir here(dir_.path());
    font_preview(420, 30, 170, 300, 20, 60, name);
  }

  test::TempDir dir_;
};

// A console font's glyph as cell rows, bit 0 the leftmost pixel (the font's is the highest).
std::array<std::uint8_t, 8> psf_cell(const PsfFont& font, char32_t c) {
  std::array<std::uint8_t, 8> rows{};
  const auto glyph = font.glyph_for(c);
  for (std::size_t r = 0; r < glyph.size() && r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      if (glyph[r] >> (7 - k) & 1) rows[r] |= 1u << k;
  return rows;
}

PsfFont vga8() {
  std::string error;
  auto font = read_psf_file(kVga8, error);
  EXPECT_TRUE(font) << error;
  return font ? *font : PsfFont{};
}

TEST_F(FontpickMakeTest, TheConsoleFontGivesTheBuildsSampleByteForByte) {
  const Bytes sample = test::read_file(FONTPICK_DEMO_DIR "/fonts/glyphs-fe.fnt");
  ASSERT_EQ(sample.size(), 4645u);
  const Made m = make("'" + kVga8 + "'", "Uni2-VGA8.fnt");
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  EXPECT_EQ(m.out, "");
  EXPECT_EQ(m.file, sample);
  // The same font uncompressed, named with -o.
  ASSERT_EQ(
      std::system(("gzip -dc '" + kVga8 + "' >'" + (dir_ / "plain.psf").string() + "'").c_str()),
      0);
  EXPECT_EQ(make("plain.psf -o other.fnt", "other.fnt").file, sample);
}

// Every format, read back by the program's reader: each of the 64 cells is the font's glyph
// for U+0020 + i bit for bit, the preview shows the first 48 of them, and the palette stays
// the default one.
TEST_F(FontpickMakeTest, EveryCellIsTheFontsGlyphInEveryFormatAndPreviewingRecoloursNothing) {
  const PsfFont font = vga8();
  const struct {
    const char* args;
    const char* out;
    std::uint8_t ink;
  } cases[] = {{"", "Uni2-VGA8.fnt", 15},
               {"--bmp 8", "Uni2-VGA8.bmp", 15},
               {"--bmp 4", "Uni2-VGA8.bmp", 15},
               {"--bmp 1", "Uni2-VGA8.bmp", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Made m = make(std::string(c.args) + " --force '" + kVga8 + "'", c.out);
    ASSERT_EQ(m.status, 0) << m.err;
    const Picture p = load(c.out);
    ASSERT_EQ(p.pixels.size(), 512u * 9);
    for (int cell = 0; cell < 64; ++cell) {
      EXPECT_EQ(p.cell(cell, c.ink), psf_cell(font, static_cast<char32_t>(0x20 + cell)))
          << "cell " << cell;
      for (int r = 1; r <= 8; ++r)
        for (int k = 0; k < 8; ++k) {
          const std::uint8_t v = p.at(cell * 8 + k, r);
          ASSERT_TRUE(v == 0 || v == c.ink) << "cell " << cell << " holds " << int{v};
        }
    }
    screen_pixels().palette = default_palette();
    preview(c.out);
    EXPECT_TRUE(screen_pixels().palette == default_palette());
    for (int v = 0; v < 24; ++v)
      for (int u = 0; u < 128; ++u)
        ASSERT_EQ(screen(442 + u, 92 + v), p.at(u + 128 * (v / 8), 1 + v % 8)) << u << "," << v;
  }
}

TEST_F(FontpickMakeTest, ColoursAreThePixelsOrWithOneBitTheTwoTableEntries) {
  const std::array<std::uint8_t, 8> a = psf_cell(vga8(), U'A');
  const int cell_a = 'A' - 0x20;
  for (const char* args : {"--colours 14,1", "--colours=14,1 --bmp 8", "--bmp 4 --colours 14,1"}) {
    SCOPED_TRACE(args);
    ASSERT_EQ(make(std::string(args) + " --force -o out.img '" + kVga8 + "'").status, 0);
    const Picture p = load("out.img");
    EXPECT_EQ(p.cell(cell_a, 14), a);
    EXPECT_EQ(p.at(cell_a * 8, 1), (a[0] & 1) ? 14 : 1);
    screen_pixels().palette = default_palette();
    preview("out.img");
    EXPECT_TRUE(screen_pixels().palette == default_palette());
  }
  // One bit: white ink on red, by the default palette's colours 15 and 4 in entries 1 and 0.
  ASSERT_EQ(make("--bmp 1 --colours 15,4 -o one.bmp '" + kVga8 + "'").status, 0);
  EXPECT_EQ(load("one.bmp").cell(cell_a, 1), a);
  EXPECT_EQ(screen_pixels().palette[0], default_palette()[4]);
  EXPECT_EQ(screen_pixels().palette[1], default_palette()[15]);
  EXPECT_EQ(screen_pixels().palette[2], default_palette()[2]);
}

TEST_F(FontpickMakeTest, FirstAndCharsChooseTheCellsAndRowZeroHoldsTheHeaderOnlyForARun) {
  const PsfFont font = vga8();
  Made m = make("--first 0x40 '" + kVga8 + "'", "Uni2-VGA8.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  Picture p = load("Uni2-VGA8.fnt");
  for (int cell = 0; cell < 64; ++cell)
    EXPECT_EQ(p.cell(cell, 15), psf_cell(font, static_cast<char32_t>(0x40 + cell))) << cell;
  EXPECT_EQ(p.at(0, 0), 0);  // version
  EXPECT_EQ(p.at(1, 0), 0x40);
  EXPECT_EQ(p.at(2, 0), 0x7F);
  EXPECT_EQ(p.at(3, 0), 8);

  // 'Ж' is in the font, U+4E00 is not: named in one line, its cell and the rest blank.
  ASSERT_FALSE(font.glyph_for(U'Ж').empty());
  m = make("--chars 'AЖ一' -o chars.fnt '" + kVga8 + "'", "chars.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(lines(m.err), 1u) << m.err;
  EXPECT_NE(m.err.find("U+4E00"), std::string::npos) << m.err;
  p = load("chars.fnt");
  EXPECT_EQ(p.cell(0, 15), psf_cell(font, U'A'));
  EXPECT_EQ(p.cell(1, 15), psf_cell(font, U'Ж'));
  for (int cell = 2; cell < 64; ++cell) EXPECT_TRUE(p.blank(cell, 0)) << cell;
  for (int x = 0; x < 512; ++x) ASSERT_EQ(p.at(x, 0), 0) << x;  // not a run of codes
  // 1- and 4-bit pixels cannot hold the header's bytes.
  ASSERT_EQ(make("--bmp 4 -o four.bmp '" + kVga8 + "'").status, 0);
  p = load("four.bmp");
  for (int x = 0; x < 512; ++x) ASSERT_EQ(p.at(x, 0), 0) << x;
}

// A font from a BDF file (what pcf2bdf writes): each glyph's ink in font coordinates.
using Ink = std::set<std::pair<int, int>>;  // (x, y), y up from the baseline
std::map<int, Ink> read_bdf(const std::string& path) {
  std::map<int, Ink> glyphs;
  std::istringstream in(text_of(path));
  int encoding = -1;
  int w = 0;
  int h = 0;
  int xoff = 0;
  int yoff = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "ENCODING") words >> encoding;
    if (key == "BBX") words >> w >> h >> xoff >> yoff;
    if (key != "BITMAP") continue;
    Ink& ink = glyphs[encoding];
    for (int r = 0; r < h && std::getline(in, line); ++r) {
      const unsigned long bits = std::stoul(line, nullptr, 16);
      const int digits = static_cast<int>(line.size()) * 4;
      for (int c = 0; c < w; ++c)
        if (bits >> (digits - 1 - c) & 1) ink.insert({xoff + c, yoff + h - 1 - r});
    }
  }
  return glyphs;
}

// The ink of a cell in cell coordinates (x right, y down from the cell's top row).
Ink cell_ink(const Picture& p, int cell, std::uint8_t paper) {
  Ink ink;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      if (p.at(cell * 8 + k, 1 + r) != paper) ink.insert({k, r});
  return ink;
}

// xfonts-base's bitmap fonts as PCF and, converted by pcf2bdf, as BDF: both give the same
// image; each capital is the font's glyph, whole, all on one baseline; the space is blank.
TEST_F(FontpickMakeTest, BitmapFontsOfXfontsBaseAsPcfAndBdf) {
  for (const char* name : {"5x8.pcf.gz", "6x10.pcf.gz"}) {
    SCOPED_TRACE(name);
    const std::string pcf = package_file("xfonts-base", std::string("/") + name);
    if (pcf.empty()) GTEST_SKIP() << "xfonts-base is not installed";
    Made m = make("--force -o pcf.fnt '" + pcf + "'", "pcf.fnt");
    ASSERT_EQ(m.status, 0) << m.err;
    const Picture p = load("pcf.fnt");
    EXPECT_TRUE(p.blank(0, 0));
    for (char c = 'A'; c <= 'Z'; ++c) {
      EXPECT_FALSE(p.blank(c - 0x20, 0)) << c;
      EXPECT_EQ(m.err.find(std::string("'") + c + "'"), std::string::npos) << c << " cut";
    }
    if (std::system("command -v pcf2bdf >/dev/null") != 0) GTEST_SKIP() << "pcf2bdf is missing";
    const std::string bdf = (dir_ / "font.bdf").string();
    ASSERT_EQ(std::system(("gzip -dc '" + pcf + "' | pcf2bdf -o '" + bdf + "'").c_str()), 0);
    m = make("--force -o bdf.fnt font.bdf", "bdf.fnt");
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.file, test::read_file(dir_ / "pcf.fnt"));
    // One translation takes every capital of the BDF onto its cell: the same shapes, nothing
    // cut, one baseline, the same centring. Column k = x + dx, row r = dy - y.
    const std::map<int, Ink> glyphs = read_bdf(bdf);
    std::optional<std::pair<int, int>> shift;
    for (char c = 'A'; c <= 'Z'; ++c) {
      ASSERT_TRUE(glyphs.contains(c)) << c;
      const Ink& font_ink = glyphs.at(c);
      const Ink ink = cell_ink(p, c - 0x20, 0);
      ASSERT_FALSE(ink.empty()) << c;
      int min_x = 99, max_y = -99, min_k = 99, min_r = 99;
      for (const auto& [x, y] : font_ink) min_x = std::min(min_x, x), max_y = std::max(max_y, y);
      for (const auto& [k, r] : ink) min_k = std::min(min_k, k), min_r = std::min(min_r, r);
      const std::pair<int, int> d{min_k - min_x, min_r + max_y};
      if (!shift) shift = d;
      EXPECT_EQ(d, *shift) << c << ": another baseline or centring";
      Ink want;
      for (const auto& [x, y] : font_ink) want.insert({x + d.first, d.second - y});
      EXPECT_EQ(ink, want) << c;
    }
  }
}

// A bitmap font of another registry than Unicode: its codes agree on ASCII, and only there.
TEST_F(FontpickMakeTest, ABitmapFontWithoutAUnicodeMapGivesItsAsciiGlyphsOnly) {
  const std::string unicode = package_file("xfonts-base", "/5x8.pcf.gz");
  const std::string koi8 = package_file("xfonts-base", "/5x8-KOI8-R.pcf.gz");
  if (unicode.empty() || koi8.empty()) GTEST_SKIP() << "xfonts-base is not installed";
  const Made a = make("-o a.fnt '" + unicode + "'", "a.fnt");
  const Made b = make("-o b.fnt '" + koi8 + "'", "b.fnt");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(a.file, b.file);
  const Made c = make("--chars 'AЖ' -o c.fnt '" + koi8 + "'", "c.fnt");
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(lines(c.err), 1u) << c.err;
  EXPECT_NE(c.err.find("U+0416"), std::string::npos) << c.err;
  EXPECT_TRUE(load("c.fnt").blank(1, 0));
}

// An outline font rendered without anti-aliasing: capitals A-Z have ink and are whole, the
// flat ones share their top and bottom rows, the descenders reach below that baseline and stay
// in the cell, the space is blank.
TEST_F(FontpickMakeTest, AnOutlineFontFitsCapitalsAndDescendersIntoTheCell) {
  const std::string ttf = package_file("fonts-dejavu-core", "/DejaVuSansMono.ttf");
  if (ttf.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Made m = make("'" + ttf + "'", "DejaVuSansMono.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  Picture p = load("DejaVuSansMono.fnt");
  EXPECT_TRUE(p.blank(0, 0));
  for (char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_FALSE(p.blank(c - 0x20, 0)) << c;
    EXPECT_EQ(m.err.find(std::string("'") + c + "'"), std::string::npos) << c << " cut";
  }
  m = make("--chars EHILTZgpqy -o d.fnt '" + ttf + "'", "d.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  p = load("d.fnt");
  const auto rows = [&](int cell) {
    const Ink ink = cell_ink(p, cell, 0);
    int top = 8;
    int bottom = -1;
    for (const auto& [x, y] : ink) top = std::min(top, y), bottom = std::max(bottom, y);
    return std::pair{top, bottom};
  };
  const auto [cap_top, baseline] = rows(0);
  EXPECT_GE(baseline - cap_top + 1, 5) << "capitals of at least 5 rows";
  for (int cell = 1; cell < 6; ++cell) EXPECT_EQ(rows(cell), std::pair(cap_top, baseline)) << cell;
  for (int cell = 6; cell < 10; ++cell) {
    EXPECT_GT(rows(cell).second, baseline) << cell;
    EXPECT_LE(rows(cell).second, 7) << cell;
  }
}

// A PSF2 font of `width` x `height` pixels, no Unicode table (glyph index = code point), 128
// glyphs; row r of glyph g is the number rows(g, r), whose highest of `width` bits is the
// leftmost pixel.
Bytes psf2_of(int width, int height, const std::function<std::uint32_t(int, int)>& rows) {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  const int row_bytes = (width + 7) / 8;
  for (std::uint32_t v : {0u, 32u, 0u, 128u, static_cast<std::uint32_t>(row_bytes * height),
                          static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width)})
    test::put_u32(b, v);
  for (int g = 0; g < 128; ++g)
    for (int r = 0; r < height; ++r) {
      const std::uint32_t bits = rows(g, r) << (row_bytes * 8 - width);
      for (int i = row_bytes - 1; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
  return b;
}

// Glyphs 'A'-'Z' all ink, the rest blank.
Bytes psf2(int width, int height) {
  return psf2_of(width, height,
                 [width](int g, int) { return g >= 'A' && g <= 'Z' ? (1u << width) - 1 : 0u; });
}

TEST_F(FontpickMakeTest, RefusalsSayOneLineAndLeaveNothingBehind) {
  test::write_text(dir_ / "notes.txt", "not a font\n");
  test::write_file(dir_ / "tall.psf", psf2(8, 16));
  Bytes cut = psf2(8, 8);
  cut.resize(100);
  test::write_file(dir_ / "cut.psf", cut);
  test::write_text(dir_ / "taken.fnt", "mine");
  fs::create_symlink("taken.fnt", dir_ / "link.fnt");  // replacing it would drop the link
  const std::string vga = "'" + kVga8 + "'";
  const struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"no-such.psf", 1, "no-such.psf cannot be opened"},
      {"notes.txt", 1, "notes.txt is not a font"},
      {"cut.psf", 1, "cut.psf is a broken console font"},
      {"tall.psf", 1, "capitals are 16 rows tall; a cell holds 8 (--rows auto keeps"},
      {vga + " -o taken.fnt", 1, "taken.fnt exists"},
      {vga + " --force -o link.fnt", 1, "link.fnt exists and is not a regular file"},
      {vga + " --force -o .", 1, ". exists and is not a regular file: not replaced (-o DIR/"},
      {vga + " -o no-dir/x.fnt", 1, "cannot write no-dir/x.fnt: no new file can be made in no-dir"},
      {vga + " --force -o /proc/version", 1, "no new file can be made in /proc"},
      {vga + " -o no-dir/", 1, "cannot write no-dir/Uni2-VGA8.fnt"},
      {vga + " --rows", 2, "--rows takes auto or a row 0-511"},
      {vga + " --rows 512", 2, "--rows takes auto or a row 0-511"},
      {vga + " --rows -1", 2, "--rows takes"},
      {"", 2, "no font given"},
      {vga + " --bogus", 2, "unknown option '--bogus'"},
      {vga + " notes.txt", 2, "more than one font"},
      {vga + " --bmp 3", 2, "--bmp takes 1, 4 or 8"},
      {vga + " --bmp 4 --colours 16,0", 2, "0-15"},
      {vga + " --colours 1", 2, "--colours takes"},
      {vga + " --colours 1,256", 2, "--colours takes"},
      {vga + " --first U+10FFC1", 2, "--first takes"},
      {vga + " --first 12x", 2, "--first takes"},
      {vga + " --first 65 --chars AB", 2, "exclude each other"},
      {vga + " --chars " + std::string(65, 'x'), 2, "holds 65 characters"},
      {vga + " --chars \"$(printf '\\377')\"", 2, "not UTF-8"},
      {vga + " -o", 2, "-o needs a file name"},
  };
  const std::set<std::string> before = files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Made m = make(c.args);
    EXPECT_EQ(m.status, c.status);
    EXPECT_EQ(lines(m.err), 1u) << m.err;
    EXPECT_TRUE(m.err.starts_with("fontpick-make: ")) << m.err;
    EXPECT_NE(m.err.find(c.says), std::string::npos) << m.err;
    EXPECT_EQ(m.out, "");
    EXPECT_EQ(files(), before);
  }
  EXPECT_EQ(text_of(dir_ / "taken.fnt"), "mine");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.fnt"));
}

TEST_F(FontpickMakeTest, ForceReplacesThroughARenameWithTheUsualModeAndNoTemporaryFile) {
  test::write_text(dir_ / "Uni2-VGA8.fnt", "old");
  const mode_t mask = umask(022);
  const Made m = make("--force '" + kVga8 + "'", "Uni2-VGA8.fnt");
  umask(mask);
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.file, test::read_file(FONTPICK_DEMO_DIR "/fonts/glyphs-fe.fnt"));
  EXPECT_EQ(files(), (std::set<std::string>{"Uni2-VGA8.fnt"}));
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "Uni2-VGA8.fnt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FontpickMakeTest, HelpNamesEveryOptionAndVersionTheRelease) {
  const Made help = make("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* word :
       {"--output", "-o", "--force", "--bmp", "--first", "--chars", "--rows", "--colours", "--help",
        "--version", "PSF", "BDF", "PCF", ".fon", ".fnt", ".hex", "TrueType"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const Made version = make("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fontpick-make 1.0.0\n");
}

// The README's fontpick-make commands, run as a user would run them in a prepared directory:
// each writes a font image the preview reads whole.
TEST_F(FontpickMakeTest, TheReadmeCommandsMakeFontImages) {
  std::istringstream readme(text_of(FONTPICK_SOURCE_DIR "/README.md"));
  std::vector<std::string> commands;
  for (std::string line; std::getline(readme, line);)
    if (line.starts_with("    fontpick-make ")) commands.push_back(line.substr(18));
  ASSERT_GE(commands.size(), 3u);
  fs::create_directories(dir_ / "fonts");
  for (const std::string& args : commands) {
    std::istringstream words(args);
    std::string font;
    words >> font;
    if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed";
    const std::set<std::string> before = files();
    const Made m = make(args);
    EXPECT_EQ(m.status, 0) << args << ": " << m.err;
    std::string out;
    const auto o = args.find(" -o ");
    if (o != std::string::npos) {
      out = args.substr(o + 4);
    } else {
      std::set<std::string> now = files();
      for (const auto& name : before) now.erase(name);
      ASSERT_EQ(now.size(), 1u) << args;
      out = *now.begin();
    }
    const Picture p = load(out);
    EXPECT_FALSE(p.blank('A' - 0x20, 0)) << args;
  }
}

// A cell's eight rows, all the same.
std::array<std::uint8_t, 8> rows_of(std::uint8_t row) {
  std::array<std::uint8_t, 8> rows{};
  rows.fill(row);
  return rows;
}

// The cuts fontpick-make names: the characters of its "ink outside the cell's 8 WHAT" line, or
// "" when there is none.
std::string cut_line(const std::string& err, const std::string& what) {
  const std::string head = "fontpick-make: ink outside the cell's 8 " + what + " is left out of ";
  const auto at = err.find(head);
  if (at == std::string::npos) return "";
  return err.substr(at + head.size(), err.find('\n', at) - at - head.size());
}

// A glyph is measured by its ink where the ink fits the cell, whatever its advance; ink wider
// than the cell is centred, cut at both sides, named, and the rest of the font is written.
TEST_F(FontpickMakeTest, GlyphsAreMeasuredByTheirInkAndWiderInkIsCutAndNamed) {
  // 10 columns; the leftmost pixel is bit 9.
  test::write_file(dir_ / "ten.psf", psf2_of(10, 8, [](int g, int) -> std::uint32_t {
                     switch (g) {
                       case 'A':
                         return 0x3FF;  // all ten columns
                       case 'B':
                         return 0x1FE;  // columns 1-8
                       case 'C':
                         return 0x3C0;  // columns 0-3
                       default:
                         return 0;
                     }
                   }));
  const Made m = make("--chars ' ABCD' ten.psf", "ten.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(lines(m.err), 1u) << m.err;
  EXPECT_EQ(cut_line(m.err, "columns"), "U+0041 'A'") << m.err;
  const Picture p = load("ten.fnt");
  EXPECT_TRUE(p.blank(0, 0));               // a space of advance 10
  EXPECT_EQ(p.cell(1, 15), rows_of(0xFF));  // columns 1-8 of ten
  EXPECT_EQ(p.cell(2, 15), rows_of(0xFF));  // the eight columns that hold the ink
  EXPECT_EQ(p.cell(3, 15), rows_of(0x0F));  // nearest the middle that still holds it
  EXPECT_TRUE(p.blank(4, 0));
  for (int cell = 5; cell < 64; ++cell) EXPECT_TRUE(p.blank(cell, 0)) << cell;
}

// Capitals of 11 rows (2-4 one pixel, 5-12 full) in a 16-row console font: refused, saying what
// works; --rows auto keeps the 8 rows with the most ink, --rows N the 8 from row N; glyphs asked
// for without capitals are placed by their own ink.
TEST_F(FontpickMakeTest, TallCapitalsAreRefusedSayingWhatWorksAndRowsChoosesTheEight) {
  test::write_file(dir_ / "tall.psf", psf2_of(8, 16, [](int g, int r) -> std::uint32_t {
                     if (g >= 'A' && g <= 'Z') return r >= 5 && r <= 12 ? 0xFF : r >= 2 && r <= 4;
                     return g == 'a' && r == 14 ? 0x80 : 0;
                   }));
  Made m = make("tall.psf");
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.err,
            "fontpick-make: tall.psf: its capitals are 11 rows tall; a cell holds 8 (--rows auto "
            "keeps the 8 rows with the most ink, --rows N the 8 from row N down)\n");
  EXPECT_EQ(files(), (std::set<std::string>{"tall.psf"}));

  std::string capitals;
  for (char c = 'A'; c <= 'Z'; ++c)
    capitals += (c == 'A' ? "" : " ") + fp::make::code_name(static_cast<char32_t>(c));
  const struct {
    const char* rows;
    std::array<std::uint8_t, 8> cell;  // of 'A'
  } cases[] = {
      {"auto", rows_of(0xFF)},
      {"2", {0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"0", {0, 0, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    m = make(std::string("--force --rows ") + c.rows + " tall.psf", "tall.fnt");
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(lines(m.err), 1u) << m.err;
    EXPECT_EQ(cut_line(m.err, "rows"), capitals);
    const Picture p = load("tall.fnt");
    for (int cell = 'A' - 0x20; cell <= 'Z' - 0x20; ++cell) EXPECT_EQ(p.cell(cell, 15), c.cell);
  }

  // No capital asked for: the rule is not theirs, and the lowercase 'a' centres itself.
  m = make("--force --chars abc tall.psf", "tall.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  EXPECT_EQ(load("tall.fnt").cell(0, 15), (std::array<std::uint8_t, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
}

// The .hex form: 8- and 16-pixel glyphs on a baseline two rows above their bottom; a 16-pixel
// glyph whose ink fits 8 columns is whole, a wider one cut at both sides and named.
TEST_F(FontpickMakeTest, HexFontsAreReadAndTheirWideGlyphsCut) {
  const auto glyph = [](const char* code, const std::string& ink, std::size_t width) {
    std::string rows;
    for (int r = 0; r < 16; ++r) rows += r >= 6 && r <= 13 ? ink : std::string(width / 4, '0');
    return std::string(code) + ":" + rows + "\n";
  };
  test::write_text(dir_ / "font.hex", glyph("0020", "00", 8) + glyph("0041", "F0", 8) +
                                          glyph("0042", "0FF0", 16) + glyph("0043", "FFFF", 16));
  Made m = make("--chars ' ABC' font.hex", "font.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(lines(m.err), 1u) << m.err;
  EXPECT_EQ(cut_line(m.err, "columns"), "U+0043 'C'");
  Picture p = load("font.fnt");
  EXPECT_TRUE(p.blank(0, 0));
  EXPECT_EQ(p.cell(1, 15), rows_of(0x0F));  // four columns where its 8-pixel advance has them
  EXPECT_EQ(p.cell(2, 15), rows_of(0xFF));
  EXPECT_EQ(p.cell(3, 15), rows_of(0xFF));

  test::write_text(dir_ / "broken.hex", glyph("0041", "F0", 8) + "0042:12\n");
  m = make("broken.hex");
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.err, "fontpick-make: broken.hex is a .hex font whose glyph line 2 is broken\n");

  const std::string unifont = package_file("unifont", "/unifont.hex");
  if (unifont.empty()) GTEST_SKIP() << "unifont is not installed";
  m = make("'" + unifont + "'");
  EXPECT_EQ(m.status, 1);
  EXPECT_NE(m.err.find("--rows auto"), std::string::npos) << m.err;
  m = make("--rows auto '" + unifont + "'", "unifont.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  p = load("unifont.fnt");
  EXPECT_TRUE(p.blank(0, 0));
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_FALSE(p.blank(c - 0x20, 0)) << c;
}

// Row 0 names each cell by its code in code page 1251, the program's: U+0410-U+044F are
// 0xC0-0xFF there, while U+00C0-U+00FF have no codes at all.
TEST_F(FontpickMakeTest, TheHeaderRowNamesTheCodePage1251Codes) {
  std::string cyrillic;
  for (char32_t c = 0x0410; c <= 0x044F; ++c) {
    cyrillic += static_cast<char>(0xC0 | c >> 6);
    cyrillic += static_cast<char>(0x80 | (c & 0x3F));
  }
  const struct {
    std::string args;
    int first;  // -1: no header
  } cases[] = {
      {"", 0x20},
      {"--first 0x40", 0x40},
      {"--first U+0410", 0xC0},
      {"--chars '" + cyrillic + "'", 0xC0},
      {"--first 0xC0", -1},
      {"--first U+0411", -1},  // runs past the code page's last code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(make(c.args + " --force -o h.fnt '" + kVga8 + "'").status, 0);
    const Picture p = load("h.fnt");
    for (int x = 0; x < 512; ++x) {
      int want = 0;
      if (c.first >= 0 && x == 1) want = c.first;
      if (c.first >= 0 && x == 2) want = c.first + 63;
      if (c.first >= 0 && x >= 3 && x < 67) want = 8;
      ASSERT_EQ(p.at(x, 0), want) << x;
    }
  }
}

// A BDF that FreeType's strict reader refuses (no STARTPROPERTIES, no SWIDTH) is read by our
// own; an '@' of 8 columns in an advance of 9 is whole; a BDF neither reads says why.
TEST_F(FontpickMakeTest, ABdfWithoutPropertiesIsReadByOurOwnReader) {
  test::write_text(dir_ / "bare.bdf",
                   "STARTFONT 2.1\nFONT bare\nSIZE 8 75 75\nFONTBOUNDINGBOX 9 8 0 -1\nCHARS 2\n"
                   "STARTCHAR space\nENCODING 32\nDWIDTH 9 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
                   "STARTCHAR at\nENCODING 64\nDWIDTH 9 0\nBBX 8 7 1 0\nBITMAP\n"
                   "FF\n80\nC0\nE0\nF0\nF8\nFC\nENDCHAR\nENDFONT\n");
  Made m = make("--chars ' @' bare.bdf", "bare.fnt");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  const Picture p = load("bare.fnt");
  EXPECT_TRUE(p.blank(0, 0));
  EXPECT_EQ(p.cell(1, 15),
            (std::array<std::uint8_t, 8>{0xFF, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0}));
  test::write_text(dir_ / "empty.bdf", "STARTFONT 2.1\nENDFONT\n");
  m = make("empty.bdf");
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.err, "fontpick-make: empty.bdf is a BDF font with no glyphs\n");
}

TEST_F(FontpickMakeTest, AnOutputEndingInASlashIsTheFontsNameInThatDirectory) {
  fs::create_directories(dir_ / "sub");
  const Bytes sample = test::read_file(FONTPICK_DEMO_DIR "/fonts/glyphs-fe.fnt");
  Made m = make("-o sub/ '" + kVga8 + "'");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(test::read_file(dir_ / "sub" / "Uni2-VGA8.fnt"), sample);
  m = make("--bmp 8 -o sub/ '" + kVga8 + "'");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "sub" / "Uni2-VGA8.bmp"));
  m = make("-o sub/ '" + kVga8 + "'");
  EXPECT_EQ(m.status, 1);
  EXPECT_NE(m.err.find("sub/Uni2-VGA8.fnt exists"), std::string::npos) << m.err;
}

// Debian's bitmap fonts that used to be refused whole: each writes an image now, with its cuts
// named, or is refused in one line that names --rows, with which it writes.
TEST_F(FontpickMakeTest, DebianBitmapFontsWriteWithTheirCutsNamed) {
  const struct {
    const char* package;
    const char* suffix;
    const char* args;
    bool refused;     // without --rows: capitals too tall
    const char* cut;  // a character that must not be cut ("" none)
  } cases[] = {
      // A space of advance 9 without ink, capitals of 10 rows.
      {"xfonts-base", "/9x15.pcf.gz", "", true, ""},
      // Capitals of 9 rows, none asked for.
      {"xfonts-base", "/7x13.pcf.gz", "--chars acemnorsuvwxz", false, ""},
      // Three glyphs wider than the cell.
      {"xfonts-100dpi", "/100dpi/helvB08.pcf.gz", "", false, "'A'"},
      // An '@' of 8 columns in an advance of 9.
      {"fonts-wine", "/smalle.fon", "", false, "'@'"},
      // An 8 x 16 console font.
      {"console-setup-linux", "/Uni2-VGA16.psf.gz", "", true, ""},
  };
  int found = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    const std::string font = package_file(c.package, c.suffix);
    if (font.empty()) continue;
    ++found;
    const std::string args = std::string(c.args) + " --force -o out.fnt '" + font + "'";
    Made m = make(args, "out.fnt");
    if (c.refused) {
      EXPECT_EQ(m.status, 1);
      EXPECT_EQ(lines(m.err), 1u) << m.err;
      EXPECT_NE(m.err.find("capitals are"), std::string::npos) << m.err;
      EXPECT_NE(m.err.find("--rows auto"), std::string::npos) << m.err;
      m = make("--rows auto " + args, "out.fnt");
    }
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_LE(lines(m.err), 2u) << m.err;  // one line of rows cut, one of columns
    if (*c.cut != 0) {
      EXPECT_EQ(m.err.find(c.cut), std::string::npos) << m.err;
    }
    // Every letter asked for has ink: the --chars given, else the capitals of U+0020-U+005F,
    // whose space stays blank.
    const Picture p = load("out.fnt");
    const std::string asked = *c.args != 0 ? std::string(c.args).substr(8) : "";
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_FALSE(p.blank(static_cast<int>(i), 0));
    if (asked.empty()) {
      EXPECT_TRUE(p.blank(0, 0));
      for (char l = 'A'; l <= 'Z'; ++l) EXPECT_FALSE(p.blank(l - 0x20, 0)) << l;
    }
  }
  if (found < static_cast<int>(std::size(cases)))
    GTEST_SKIP() << "some of xfonts-base, xfonts-100dpi, fonts-wine are not installed";
}

// A write killed halfway leaves nothing the dialog lists: the file has no name until it is
// complete, or, where the file system has no unnamed files, a hidden one.
TEST_F(FontpickMakeTest, AWriteKilledHalfwayLeavesNothingTheDialogLists) {
  const std::string preload = std::string("LD_PRELOAD='") + FONTPICK_CUT_WRITE_SHIM +
                              "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
  const std::string vga = "'" + kVga8 + "'";
  const auto listed = [&] {
    test::ChangeDir here(dir_.path());
    std::set<std::string> names;
    for (std::string n = dir_first("*", 33); !n.empty(); n = dir_next()) names.insert(n);
    return names;
  };
  const struct {
    const char* env;
    bool existing;  // an older image is there, and --force replaces it
    bool hidden_left;
  } cases[] = {
      {"FP_SHIM_KILL=1", false, false},
      {"FP_SHIM_KILL=1", true, false},
      {"FP_SHIM_KILL=1 FP_SHIM_NO_TMPFILE=1", false, true},
      {"FP_SHIM_KILL=1 FP_SHIM_NO_TMPFILE=1", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.env) + (c.existing ? ", replacing" : ""));
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    if (c.existing) test::write_text(dir_ / "Uni2-VGA8.fnt", "old");
    const std::set<std::string> before = files();
    const Made m = make("--force " + vga, "", preload + c.env);
    EXPECT_EQ(m.status, 128 + SIGKILL) << "not killed: " << m.err;
    if (c.existing) {
      EXPECT_EQ(text_of(dir_ / "Uni2-VGA8.fnt"), "old");
    }
    std::set<std::string> left = files();
    for (const auto& name : before) left.erase(name);
    EXPECT_EQ(left.size(), c.hidden_left ? 1u : 0u);
    for (const auto& name : left) EXPECT_EQ(name[0], '.') << name;
    EXPECT_EQ(listed(), before);
  }
  // Without unnamed files and without the kill, the writes go through their hidden names.
  const Bytes sample = test::read_file(FONTPICK_DEMO_DIR "/fonts/glyphs-fe.fnt");
  for (const bool existing : {false, true}) {
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    if (existing) test::write_text(dir_ / "Uni2-VGA8.fnt", "old");
    const Made m = make("--force " + vga, "Uni2-VGA8.fnt", preload + "FP_SHIM_NO_TMPFILE=1");
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.file, sample);
    EXPECT_EQ(files(), (std::set<std::string>{"Uni2-VGA8.fnt"}));
  }
}

}  // namespace
}  // namespace fp
