// The real fontpick binary, run headless with a script in a scratch working directory; its
// captures are checked pixel by pixel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/cp1251.h"
#include "files/load_block.h"
#include "support.h"

namespace fp {
namespace {

using test::Frame;
using test::GlyphBytes;

// The default colours the program uses, as 0xRRGGBB.
constexpr std::uint32_t kBlack = 0x000000;       // 0
constexpr std::uint32_t kCyan = 0x00AAAA;        // 3
constexpr std::uint32_t kGrey = 0xAAAAAA;        // 7
constexpr std::uint32_t kLightGreen = 0x55FF55;  // 10
constexpr std::uint32_t kLightRed = 0xFF5555;    // 12
constexpr std::uint32_t kWhite = 0xFFFFFF;       // 15

const std::string kOpen = cp1251("Открыть");
const std::string kSave = cp1251("Сохранить");
const std::string kCancel = cp1251("Отменить");

// A drawing coordinate of a Panel at origin with size pixels, as a screen pixel.
std::int32_t panel_pixel(std::int32_t origin, std::int32_t size, double v) {
  return origin + static_cast<std::int32_t>(std::round(v * size / (size - 1)));
}

// Top pixel row of list-box row r: the row area is (30, 90), 380 x 300.
std::int32_t list_row_y(std::int32_t r) {
  return panel_pixel(90, 300, 16.0 * r + 2);
}

std::uint8_t pattern_a(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 14);
}
std::uint8_t all_nine(std::int32_t, std::int32_t) {
  return 9;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::Bytes font16 = test::read_file(std::string(FONTPICK_DEMO_DIR) + "/font16");
    ASSERT_EQ(font16.size(), 4101u) << "the build's font16";
    std::copy(font16.begin() + 5, font16.end(), font16_glyphs_.begin());
    test::write_file(dir_ / "font16", font16);
  }

  // Runs the program with the script; it must stay silent on its console.
  int run(const std::string& script) {
    const int status = test::run_binary(dir_.path(), script);
    EXPECT_EQ(test::read_file(dir_ / "stdout.txt").size(), 0u);
    EXPECT_EQ(test::read_file(dir_ / "stderr.txt").size(), 0u);
    return status;
  }
  bool captured(const std::string& name) const { return test::fs::exists(dir_ / name); }
  Frame capture(const std::string& name) const {
    Frame f;
    EXPECT_TRUE(test::read_png(dir_ / name, f)) << name;
    if (f.pixels.empty()) f = {640, 480, std::vector<std::uint32_t>(640 * 480, 0xDEADBEEF)};
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    return f;
  }

  // A font image both in fonts/ (where the dialog lists it) and in the working directory
  // (where the preview opens a bare name).
  void add_font(const std::string& name, const test::Bytes& bytes) {
    test::fs::create_directories(dir_ / "fonts");
    test::write_file(dir_ / "fonts" / name, bytes);
    test::write_file(dir_ / name, bytes);
  }

  // The toolbar: button 1 over columns 0-71, button 2 over 72-159, the rest of rows 0-19 black.
  void expect_toolbar(const Frame& f, std::uint32_t fill1, std::uint32_t fill2,
                      std::uint32_t ink = kWhite) const {
    EXPECT_EQ(test::text_mismatch(f, font16_glyphs_, kOpen, 8, 2, ink, fill1, 0, 0, 71, 19), "");
    EXPECT_EQ(test::text_mismatch(f, font16_glyphs_, kSave, 80, 2, ink, fill2, 72, 0, 159, 19), "");
    EXPECT_TRUE(test::all_pixels(f, 160, 0, 639, 19, kBlack));
  }

  // The dialog's frame, title, disc, buttons and list box rows (names[first ...]).
  void expect_dialog(const Frame& f, const std::string& title, const std::string& confirm,
                     const std::vector<std::string>& names, std::size_t first) const {
    for (auto [x, y] : {std::pair{19, 59}, {620, 59}, {19, 460}, {620, 460}, {300, 59}, {19, 300}})
      EXPECT_EQ(f.at(x, y), kGrey) << "dialog frame at " << x << "," << y;
    EXPECT_EQ(
        test::text_mismatch(f, font16_glyphs_, title, 22, 62, kWhite, kBlack, 20, 60, 300, 88), "");
    // The disc's quarter shows above the preview pane (row 89) and right of it (column 610).
    for (auto [x, y] : {std::pair{615, 62}, {612, 88}, {600, 88}, {560, 80}, {615, 120}, {611, 95}})
      EXPECT_EQ(f.at(x, y), kLightRed) << "disc at " << x << "," << y;
    for (auto [x, y] : {std::pair{540, 62}, {600, 100}, {580, 120}, {614, 135}})
      EXPECT_EQ(f.at(x, y), kBlack) << "no disc at " << x << "," << y;
    for (auto [x, y] : {std::pair{620, 70}, {610, 100}, {600, 89}})
      EXPECT_EQ(f.at(x, y), kGrey) << "frame over the disc at " << x << "," << y;
    EXPECT_EQ(test::text_mismatch(f, font16_glyphs_, confirm, 522, 412, kWhite, kBlack, 520, 410,
                                  599, 425),
              "");
    EXPECT_EQ(test::text_mismatch(f, font16_glyphs_, kCancel, 522, 432, kWhite, kBlack, 520, 430,
                                  599, 445),
              "");
    expect_rows(f, names, first);
  }

  // The list box's row area shows names[first ...] in grey, one per row, and nothing else.
  void expect_rows(const Frame& f, const std::vector<std::string>& names, std::size_t first) const {
    for (std::int32_t y = 90; y <= 389; ++y)
      for (std::int32_t x = 30; x <= 409; ++x) {
        bool ink = false;
        for (std::int32_t r = 0; r < 18 && first + r < names.size(); ++r)
          ink = ink || test::ink_at(font16_glyphs_, names[first + r], 32, list_row_y(r), x, y);
        ASSERT_EQ(f.at(x, y), ink ? kGrey : kBlack) << "list box at " << x << "," << y;
      }
  }

  // The text field (30, 410), 400 x 20: the text in white from (32, 412) and, when shown, the
  // cursor bar in light green. Returns whether the cursor was shown.
  bool expect_field(const Frame& f, const std::string& text, std::int32_t cursor) const {
    const std::int32_t cx1 = panel_pixel(30, 400, 8.0 * cursor + 2);
    const std::int32_t cx2 = panel_pixel(30, 400, 8.0 * cursor + 3);
    const bool shown = f.at(cx1, 420) == kLightGreen;
    for (std::int32_t y = 410; y <= 429; ++y)
      for (std::int32_t x = 30; x <= 429; ++x) {
        std::uint32_t want = test::ink_at(font16_glyphs_, text, 32, 412, x, y) ? kWhite : kBlack;
        if (shown && x >= cx1 && x <= cx2 && y >= 412 && y <= 428) want = kLightGreen;
        EXPECT_EQ(f.at(x, y), want) << "text field at " << x << "," << y;
        if (f.at(x, y) != want) return shown;
      }
    return shown;
  }

  // The preview pane (440, 90), 170 x 300: strips of the pattern at (442, 92 + 8 k) in the
  // given colours, black elsewhere; no pattern, an empty pane.
  void expect_preview(const Frame& f, const test::PixelFn& pattern,
                      const std::function<std::uint32_t(std::uint8_t)>& colour) const {
    for (std::int32_t y = 90; y <= 389; ++y)
      for (std::int32_t x = 440; x <= 609; ++x) {
        const std::int32_t u = x - 442;
        const std::int32_t v = y - 92;
        std::uint32_t want = colour(0);
        if (pattern && u >= 0 && u < 128 && v >= 0 && v < 24)
          want = colour(pattern(u + 128 * (v / 8), 1 + v % 8));
        ASSERT_EQ(f.at(x, y), want) << "preview at " << x << "," << y;
      }
  }
  static std::uint32_t default_colour(std::uint8_t i) { return test::xrgb(i); }

  test::TempDir dir_;
  GlyphBytes font16_glyphs_{};
};

TEST_F(ProgramTest, CaptionsUseTheGlyphsOfFont16OrTheBuiltInOnes) {
  const GlyphBytes builtin = test::builtin_glyphs();
  const test::Bytes good = test::read_file(dir_ / "font16");
  GlyphBytes short_table = builtin;  // a short file replaces only its leading glyphs
  std::copy(font16_glyphs_.begin(), font16_glyphs_.begin() + 0xD0 * 16, short_table.begin());
  test::Bytes bad = good;
  bad[0] = 0x00;

  struct Case {
    const char* what;
    std::optional<test::Bytes> file;
    GlyphBytes glyphs;
  };
  const Case cases[] = {
      {"font16", good, font16_glyphs_},
      {"no font16", std::nullopt, builtin},
      {"a short font16", test::Bytes(good.begin(), good.begin() + 5 + 0xD0 * 16), short_table},
      {"a bad first byte", bad, builtin},
  };
  // О (0xCE) lies in the short file, С (0xD1) and т (0xF2) beyond it.
  for (std::uint8_t code : {0xCE, 0xD1, 0xF2})
    ASSERT_NE(
        std::vector(font16_glyphs_.begin() + code * 16, font16_glyphs_.begin() + code * 16 + 16),
        std::vector(builtin.begin() + code * 16, builtin.begin() + code * 16 + 16));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::fs::remove(dir_ / "font16");
    if (c.file) test::write_file(dir_ / "font16", *c.file);
    ASSERT_EQ(run("at 100 mouse 10 10\nat 200 capture toolbar.png\nat 210 key 1b\n"), 0);
    const Frame f = capture("toolbar.png");
    EXPECT_EQ(test::text_mismatch(f, c.glyphs, kOpen, 8, 2, kWhite, kCyan, 0, 0, 71, 19), "");
    EXPECT_EQ(test::text_mismatch(f, c.glyphs, kSave, 80, 2, kWhite, kBlack, 72, 0, 159, 19), "");
    EXPECT_TRUE(test::all_pixels(f, 160, 0, 639, 479, kBlack));
    EXPECT_TRUE(test::all_pixels(f, 0, 20, 159, 479, kBlack));
  }
}

TEST_F(ProgramTest, CloseButtonIsIgnoredAndEscEndsTheProgramInItsFrame) {
  EXPECT_EQ(run("at 100 close\n"
                "at 200 capture running.png\n"
                "at 300 key 1b\n"
                "at 310 capture late.png\n"),
            0);
  expect_toolbar(capture("running.png"), kBlack, kBlack);
  EXPECT_FALSE(captured("late.png"));
}

TEST_F(ProgramTest, TheReadmeScriptExampleRunsToItsEnd) {
  // The README's example script, as a user would copy it: its indented "at" and "#" lines, run
  // in a copy of build/demo as the README says.
  std::ifstream readme(std::string(FONTPICK_SOURCE_DIR) + "/README.md");
  std::string line;
  std::string script;
  while (std::getline(readme, line))
    if (line.starts_with("    at ") || line.starts_with("    #")) script += line.substr(4) + "\n";
  ASSERT_NE(script, "");
  test::fs::copy(FONTPICK_DEMO_DIR, dir_.path(),
                 test::fs::copy_options::recursive | test::fs::copy_options::overwrite_existing);
  EXPECT_EQ(run(script), 0);
  ASSERT_TRUE(captured("shot.png"));

  // What it promises: the dialog, "glyphs8.bmp" typed with the cursor moved home, and the
  // sample previewed in its own colours, which recolour the lit button as well.
  test::open_test_screen();
  ImagePtr image = create_image(512, 9, std::nullopt, 0);
  Palette palette = default_palette();
  ASSERT_EQ(load_block((dir_ / "glyphs8.bmp").string(), *image, &palette), kResultOk);
  ASSERT_NE(palette[3], default_palette()[3]) << "the sample has colours of its own";
  const auto pixels = image->bytes().subspan(kImageHeaderSize);
  const std::uint32_t pitch = image->pitch();
  const Frame f = capture("shot.png");
  expect_toolbar(f, test::xrgb(palette[3]), kBlack);
  expect_dialog(f, kOpen, kOpen, test::listing_order(dir_ / "fonts"), 0);
  expect_field(f, "glyphs8.bmp", 0);
  expect_preview(
      f, [&](std::int32_t x, std::int32_t y) { return pixels[y * pitch + x]; },
      [&](std::uint8_t i) { return test::xrgb(palette[i]); });
  reset_runtime();
}

TEST_F(ProgramTest, KeysQueuedBeforeEscAreDiscardedOneAFrame) {
  // Fourteen keys and Esc, all in one step: Esc is read in the 15th frame after it.
  EXPECT_EQ(run("at 100 type abcdefghijklmn\n"
                "at 100 key 1b\n"
                "at 110 capture mid.png\n"
                "at 120 capture late.png\n"),
            0);
  EXPECT_TRUE(captured("mid.png"));
  EXPECT_FALSE(captured("late.png"));
}

TEST_F(ProgramTest, TheRoadOfOneClick) {
  add_font("a.fnt", test::block_image(pattern_a));
  add_font("bb.fnt", test::block_image(all_nine));
  add_font("ccc.fnt", test::Bytes{0});
  const std::vector<std::string> names = test::listing_order(dir_ / "fonts");
  ASSERT_EQ(names.size(), 3u);
  const std::string picked = names[0];

  // The dialog opens at 300 ms; its cursor shows for 0.2 s, hides for 0.2 s, and so on.
  EXPECT_EQ(run("at 100 mouse 10 10\n"
                "at 200 capture hover.png\n"
                "at 300 mouse 10 10 1\n"  // click "Открыть"
                "at 310 mouse 300 75\n"   // released, over no widget
                "at 400 capture dialog.png\n"
                "at 500 mouse 100 94 1\n"  // a click on the first name
                "at 510 mouse 300 75\n"
                "at 800 capture picked.png\n"
                "at 900 mouse 530 415 1\n"  // confirm
                "at 910 mouse 300 75\n"
                "at 1000 capture closed.png\n"
                "at 1100 key 1b\n"),
            0);

  expect_toolbar(capture("hover.png"), kCyan, kBlack);

  const Frame dialog = capture("dialog.png");
  expect_toolbar(dialog, kCyan, kBlack);  // not redrawn while the dialog runs
  expect_dialog(dialog, kOpen, kOpen, names, 0);
  EXPECT_TRUE(expect_field(dialog, "", 0));
  expect_preview(dialog, nullptr, default_colour);

  const Frame after_pick = capture("picked.png");
  expect_dialog(after_pick, kOpen, kOpen, names, 0);
  EXPECT_TRUE(expect_field(after_pick, picked, static_cast<std::int32_t>(picked.size())));
  test::PixelFn shown;  // "ccc.fnt" is no font image: an empty pane
  if (picked == "a.fnt") shown = pattern_a;
  if (picked == "bb.fnt") shown = all_nine;
  expect_preview(after_pick, shown, default_colour);

  const Frame closed = capture("closed.png");
  expect_toolbar(closed, kBlack, kBlack);
  EXPECT_TRUE(test::all_pixels(closed, 0, 20, 639, 479, kBlack));
}

TEST_F(ProgramTest, SaveOpensTheDialogWithItsCaptionsAndEscClosesItBeforeEnding) {
  EXPECT_EQ(run("at 100 mouse 100 10 1\n"  // click "Сохранить"
                "at 110 mouse 100 10\n"
                "at 200 capture save.png\n"
                "at 300 key 1b\n"  // closes the dialog only
                "at 400 capture main.png\n"
                "at 500 key 1b\n"  // ends the program
                "at 510 capture late.png\n"),
            0);
  const Frame save = capture("save.png");
  expect_dialog(save, kSave, kSave, {}, 0);
  const Frame main_screen = capture("main.png");
  expect_toolbar(main_screen, kBlack, kCyan);
  EXPECT_TRUE(test::all_pixels(main_screen, 0, 20, 639, 479, kBlack));
  EXPECT_FALSE(captured("late.png"));
}

TEST_F(ProgramTest, AHeldButtonReopensTheDialogFreshWhileThePreviewKeepsItsFile) {
  add_font("a.fnt", test::block_image(pattern_a));
  EXPECT_EQ(run("at 100 mouse 10 10 1\n"  // held on "Открыть" throughout
                "at 200 type a.fnt\n"
                "at 300 capture first.png\n"
                "at 400 key 1b\n"  // closes; the held button opens it again at once
                "at 500 capture second.png\n"
                "at 500 away\n"
                "at 600 key 1b\n"
                "at 700 capture main.png\n"
                "at 800 key 1b\n"),
            0);
  const Frame first = capture("first.png");
  expect_field(first, "a.fnt", 5);
  expect_preview(first, pattern_a, default_colour);

  const Frame second = capture("second.png");
  expect_dialog(second, kOpen, kOpen, {"a.fnt"}, 0);
  expect_field(second, "", 0);
  expect_preview(second, pattern_a, default_colour);

  const Frame main_screen = capture("main.png");
  expect_toolbar(main_screen, kBlack, kBlack);
  EXPECT_TRUE(test::all_pixels(main_screen, 0, 20, 639, 479, kBlack));
}

TEST_F(ProgramTest, ABitmapPreviewRecoloursTheProgramForTheRestOfTheRun) {
  auto colours = test::default_colours();
  colours[3] = {200, 100, 50};
  colours[7] = {1, 2, 3};
  colours[15] = {10, 20, 30};
  const auto pixel = [](std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>((x / 4 + y) % 16);
  };
  add_font("p.bmp", test::bmp4(colours, pixel));
  EXPECT_EQ(run("at 100 mouse 10 10 1\n"
                "at 110 mouse 100 94 1\n"  // the only name
                "at 120 mouse 300 75\n"
                "at 200 capture dialog.png\n"
                "at 300 key 1b\n"
                "at 400 mouse 10 10\n"
                "at 500 capture main.png\n"
                "at 600 key 1b\n"),
            0);
  const auto bmp_colour = [&](std::uint8_t i) { return test::xrgb(colours[i]); };
  const Frame dialog = capture("dialog.png");
  expect_preview(dialog, pixel, bmp_colour);
  EXPECT_EQ(dialog.at(19, 59), test::xrgb(colours[7]));  // the dialog frame
  EXPECT_EQ(test::text_mismatch(dialog, font16_glyphs_, kOpen, 22, 62, test::xrgb(colours[15]),
                                kBlack, 20, 60, 300, 88),
            "");
  expect_toolbar(capture("main.png"), test::xrgb(colours[3]), kBlack, test::xrgb(colours[15]));
}

TEST_F(ProgramTest, AClickOnANameAndAKeyInOneFrameEditTheNameThenTheNameWins) {
  // The name with the key at its end is previewed in that one frame only; "x.fntz" is a
  // bitmap whose colours stay, so that frame leaves its mark. Held longer, the click puts
  // the bare name back on every frame, so the key is not kept.
  auto colours = test::default_colours();
  colours[3] = {200, 100, 50};
  test::fs::create_directories(dir_ / "fonts");
  test::write_file(dir_ / "fonts" / "x.fnt", test::Bytes{0});
  test::write_file(
      dir_ / "x.fntz",
      test::bmp4(colours, [](std::int32_t, std::int32_t) -> std::uint8_t { return 0; }));
  EXPECT_EQ(run("at 100 mouse 10 10 1\n"
                "at 110 mouse 100 94 1\n"
                "at 110 key 7a\n"
                "at 200 mouse 300 75\n"
                "at 300 capture dialog.png\n"
                "at 400 key 1b\n"
                "at 500 mouse 10 10\n"
                "at 600 capture main.png\n"
                "at 700 key 1b\n"),
            0);
  expect_field(capture("dialog.png"), "x.fnt", 5);
  expect_toolbar(capture("main.png"), test::xrgb(colours[3]), kBlack);
}

TEST_F(ProgramTest, TheListingHoldsOrdinaryFilesOnlyAndAtMostOneHundred) {
  struct Case {
    const char* what;
    std::int32_t files;  // -1: no fonts directory
    bool specials;       // a subdirectory, a dot file and a FIFO besides
  };
  const Case cases[] = {
      {"no fonts directory", -1, false},   {"an empty fonts directory", 0, false},
      {"special entries", 2, true},        {"exactly 100 files", 100, false},
      {"more than 100 files", 130, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::fs::remove_all(dir_ / "fonts");
    if (c.files >= 0) test::fs::create_directory(dir_ / "fonts");
    for (std::int32_t i = 0; i < c.files; ++i)
      test::write_file(dir_ / "fonts" / ("font-" + std::to_string(i) + ".fnt"), test::Bytes{0});
    if (c.specials) {
      test::fs::create_directories(dir_ / "fonts" / "sub.fnt");
      test::write_file(dir_ / "fonts" / "sub.fnt" / "inner.fnt", test::Bytes{0});
      test::write_file(dir_ / "fonts" / ".hidden.fnt", test::Bytes{0});
      ASSERT_EQ(mkfifo((dir_ / "fonts" / "pipe.fnt").c_str(), 0644), 0);
      // A read-only file is an ordinary one and is listed.
      using test::fs::perms;
      test::fs::permissions(dir_ / "fonts" / "font-1.fnt",
                            perms::owner_write | perms::group_write | perms::others_write,
                            test::fs::perm_options::remove);
    }
    std::vector<std::string> names = test::listing_order(dir_ / "fonts");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(std::max(c.files, 0)));
    if (names.size() > 100) names.resize(100);
    const std::size_t first = names.size() > 18 ? names.size() - 18 : 0;

    // The down arrow held for 190 frames scrolls as far as the list goes.
    EXPECT_EQ(run("at 100 mouse 10 10 1\n"
                  "at 110 mouse 420 380 1\n"
                  "at 300 mouse 300 75\n"
                  "at 400 capture list.png\n"
                  "at 500 key 1b\n"
                  "at 600 key 1b\n"),
              0);
    expect_dialog(capture("list.png"), kOpen, kOpen, names, first);
  }
}

// A click acts whatever its length, even when its press and its release fall into one 10 ms
// step or the same millisecond: on a toolbar button, on a list row and on confirm.
TEST_F(ProgramTest, AClickOfAnyLengthOpensPicksAndConfirms) {
  add_font("a.fnt", test::Bytes{0});
  const std::string picked = test::listing_order(dir_ / "fonts").at(0);
  for (const std::int32_t held : {0, 1, 8, 10, 30}) {
    SCOPED_TRACE("released after " + std::to_string(held) + " ms");
    const auto click = [held](std::int32_t at, std::int32_t x, std::int32_t y) {
      const std::string place = std::to_string(x) + " " + std::to_string(y);
      return "at " + std::to_string(at) + " mouse " + place + " 1\nat " +
             std::to_string(at + held) + " mouse " + place + " 0\n";
    };
    ASSERT_EQ(run(click(101, 30, 10) + "at 400 capture dialog.png\n" + click(501, 100, 94) +
                  "at 800 capture picked.png\n" + click(901, 530, 415) +
                  "at 1000 capture closed.png\nat 1100 key 1b\n"),
              0);
    EXPECT_EQ(capture("dialog.png").at(19, 59), kGrey) << "the dialog did not open";
    expect_field(capture("picked.png"), picked, static_cast<std::int32_t>(picked.size()));
    EXPECT_TRUE(test::all_pixels(capture("closed.png"), 0, 20, 639, 479, kBlack))
        << "confirm did not close the dialog";
  }
}

// The down arrow scrolls one row a frame while it reads as pressed. A tap, however short,
// reads for one frame; a longer press for each frame it spans (1 ms frames, 10 ms steps).
TEST_F(ProgramTest, ATapOnTheScrollArrowScrollsOneRowAndAPressOneARowPerFrame) {
  test::fs::create_directory(dir_ / "fonts");
  for (std::int32_t i = 0; i < 100; ++i)
    test::write_file(dir_ / "fonts" / ("f" + std::to_string(i)), test::Bytes{0});
  const std::vector<std::string> names = test::listing_order(dir_ / "fonts");
  struct Case {
    std::int32_t held;  // ms from press to release; both at 501 + k within one step
    std::size_t rows;
  };
  const Case cases[] = {{0, 1}, {5, 1}, {9, 1}, {10, 10}, {20, 20}, {40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE("released after " + std::to_string(c.held) + " ms");
    ASSERT_EQ(run("at 100 mouse 10 10 1\nat 110 mouse 300 75\n"
                  "at 500 mouse 420 380\n"
                  "at 501 mouse 420 380 1\nat " +
                  std::to_string(501 + c.held) +
                  " mouse 420 380 0\n"
                  "at 700 mouse 300 75\nat 800 capture list.png\nat 900 key 1b\nat 1000 key 1b\n"),
              0);
    expect_rows(capture("list.png"), names, c.rows);
  }
}

}  // namespace
}  // namespace fp
