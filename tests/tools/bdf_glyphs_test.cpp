// Our BDF reader, which the page converts BDF fonts with, against FreeType, which fontpick-make
// reads them with: for xfonts-base's fonts (through pcf2bdf) both give the same layout and the
// same bytes, refusals included; broken files stay inside their buffers.
#include "tools/fontpick_make/bdf_glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/support.h"
#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/font_glyphs.h"
#include "tools/fontpick_make/image_bytes.h"
#include "tools/fontpick_make/options.h"

namespace fp::make {
namespace {

namespace fs = std::filesystem;

Options default_options() {
  Options o;
  for (int i = 0; i < 64; ++i) o.chars.push_back(kDefaultFirst + static_cast<char32_t>(i));
  return o;
}

TEST(BdfGlyphs, XfontsBaseFontsLayOutAsThroughFreeType) {
  if (std::system("command -v pcf2bdf >/dev/null") != 0) GTEST_SKIP() << "pcf2bdf is missing";
  const fs::path misc = "/usr/share/fonts/X11/misc";
  if (!fs::exists(misc / "5x8.pcf.gz")) GTEST_SKIP() << "xfonts-base is not installed";
  test::TempDir dir;
  const Options o = default_options();
  // Unicode fonts of several lines and boxes, fonts of other registries (ASCII only), one
  // wider than the cell and one whose capitals are taller.
  for (const char* name : {"4x6", "5x7", "5x8", "6x9", "6x10", "6x12", "5x8-KOI8-R",
                           "6x10-ISO8859-5", "9x15", "6x13", "8x13"}) {
    SCOPED_TRACE(name);
    const fs::path bdf = dir / (std::string(name) + ".bdf");
    const std::string command = "gzip -dc '" + (misc / (std::string(name) + ".pcf.gz")).string() +
                                "' | pcf2bdf -o '" + bdf.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string error;
    const auto freetype = open_font(bdf.string(), error);
    ASSERT_TRUE(freetype) << error;
    const test::Bytes bytes = test::read_file(bdf);
    const auto ours = bdf_glyphs(bytes, error);
    ASSERT_TRUE(ours) << error;
    EXPECT_EQ(ours->line()->ascent, freetype->line()->ascent);
    EXPECT_EQ(ours->line()->descent, freetype->line()->descent);
    const CellLayout want = lay_out(*freetype, o.chars);
    const CellLayout got = lay_out(*ours, o.chars);
    EXPECT_EQ(layout_refusal(got), layout_refusal(want));
    EXPECT_EQ(got.cells, want.cells);
    EXPECT_EQ(got.missing, want.missing);
    EXPECT_EQ(got.cut, want.cut);
    if (layout_refusal(want).empty()) {
      EXPECT_EQ(image_bytes(o, got), image_bytes(o, want));
    }
  }
}

std::string font(const std::string& chars) {
  return "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 4\n"
         "FONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
         "ENDPROPERTIES\nCHARS 1\n" +
         chars + "ENDFONT\n";
}

TEST(BdfGlyphs, BrokenFilesAreRefusedOrReadInsideTheirBoxes) {
  struct Case {
    const char* what;
    std::string text;
    bool opens;
    std::set<std::pair<int, int>> ink;  // of U+0041 when it opens: (column, row) of its box
  };
  const std::string a = "STARTCHAR A\nENCODING 65\nDWIDTH 8 0\nBBX 2 2 0 0\nBITMAP\n";
  const std::vector<Case> cases = {
      {"no BDF at all", "hello\n", false, {}},
      {"no glyphs", font(""), false, {}},
      {"a box past any cell",
       font("STARTCHAR A\nENCODING 65\nBBX 99999 2 0 0\nBITMAP\nENDCHAR\n"),
       false,
       {}},
      {"a negative box",
       font("STARTCHAR A\nENCODING 65\nBBX -2 2 0 0\nBITMAP\nENDCHAR\n"),
       false,
       {}},
      {"whole rows", font(a + "C0\n40\nENDCHAR\n"), true, {{0, 0}, {1, 0}, {1, 1}}},
      {"rows missing and CR line ends", font(a + "80\r\nENDCHAR\r\n"), true, {{0, 0}}},
      {"short and bad hex digits", font(a + "\nZ0\nENDCHAR\n"), true, {}},
      {"the box after the bitmap",
       font("STARTCHAR A\nENCODING 65\nBITMAP\nC0\nBBX 2 2 0 0\nENDCHAR\n"),
       true,
       {}},
      {"more rows than the box",
       font(a + "C0\nC0\nC0\nC0\nENDCHAR\n"),
       true,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"digits past the box",
       font(a + "FF\nFF\nENDCHAR\n"),
       true,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      // Boxes of 512 x 512 with no rows: each glyph takes no more than its text describes.
      {"a large box without rows",
       font("STARTCHAR A\nENCODING 65\nBBX 512 512 0 0\nBITMAP\nENDCHAR\n"),
       true,
       {}},
      // Cut inside its only glyph: a glyph without its end is no glyph.
      {"a cut file", font(a + "C0\n").substr(0, font(a + "C0\n").find("ENDFONT")), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto glyphs = bdf_glyphs(
        std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()), error);
    ASSERT_EQ(glyphs != nullptr, c.opens) << error;
    if (!glyphs) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    const auto g = glyphs->glyph(U'A');
    ASSERT_TRUE(g);
    ASSERT_EQ(g->ink.size(),
              static_cast<std::size_t>(g->width) * static_cast<std::size_t>(g->height));
    EXPECT_LE(g->ink.size(), 4u);
    std::set<std::pair<int, int>> ink;
    for (int r = 0; r < g->height; ++r)
      for (int col = 0; col < g->width; ++col)
        if (g->ink_at(col, r)) ink.insert({col, r});
    EXPECT_EQ(ink, c.ink);
    EXPECT_FALSE(glyphs->glyph(U'B'));
  }
}

}  // namespace
}  // namespace fp::make
