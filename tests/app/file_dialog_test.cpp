#include "widgets/file_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/draw/drawing_parts.h"
#include "platform/input/input_parts.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "platform/text/cp1251.h"
#include "support.h"
#include "widgets/program_state.h"

namespace fp {
namespace {

// What the dialog returns, and so what the main loop keeps in g_chosen_name, when its first
// frame sees the given mouse and key. No "fonts" here: the dialog works without one.
TEST(FileDialogTest, ClosingChecksRunConfirmCancelEscAndTheLastOneWins) {
  struct Case {
    const char* what;
    MouseState mouse;
    bool esc;
    std::string result;
  };
  const Case cases[] = {
      {"confirm", {530, 415, 0, 1, 0}, false, kConfirmResult},
      {"confirm on its last pixel", {599, 425, 0, 1, 0}, false, kConfirmResult},
      {"confirm and Esc in one frame", {530, 415, 0, 1, 0}, true, ""},
      {"cancel", {530, 435, 0, 1, 0}, false, ""},
      {"Esc", {300, 75, 0, 0, 0}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ChangeDir cd(dir.path());
    test::open_test_screen();
    g_chosen_name = "before";
    input_parts().state.place(c.mouse);
    if (c.esc) input_parts().keys.push("\x1b");
    g_chosen_name = file_dialog(cp1251("Открыть"), cp1251("Открыть"));
    EXPECT_EQ(g_chosen_name, c.result);
    EXPECT_FALSE(drawing_parts().draw.view.active);    // closing resets the view ...
    EXPECT_FALSE(drawing_parts().draw.window.active);  // ... and the logical window
    reset_runtime();
  }
}

// The directory is listed at every opening and the text starts empty, while the preview keeps
// showing the file it showed last. Each opening here closes in its first frame (confirm held).
TEST(FileDialogTest, ASecondOpeningListsAfreshWithAnEmptyFieldAndTheLastPreview) {
  test::TempDir dir;
  test::ChangeDir cd(dir.path());
  test::fs::create_directory(dir / "fonts");
  test::write_file(dir / "fonts" / "a.fnt", test::Bytes{0});
  const auto pattern = [](std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(1 + (x + 2 * y) % 13);
  };
  test::write_file(dir / "q", test::block_image(pattern));  // what typing "q" previews

  test::open_test_screen();
  input_parts().state.place({530, 415, 0, 1, 0});
  input_parts().keys.push("q");
  EXPECT_EQ(file_dialog("t", "ok"), kConfirmResult);
  EXPECT_EQ(g_preview_name, "q");

  test::write_file(dir / "fonts" / "b.fnt", test::Bytes{0});
  EXPECT_EQ(file_dialog("t", "ok"), kConfirmResult);

  test::GlyphBytes glyphs{};
  std::copy(glyph_table().begin(), glyph_table().end(), glyphs.begin());
  const auto pixel = [](std::int32_t x, std::int32_t y) {
    return drawing_parts().screen.pixels[static_cast<std::size_t>(y * 640 + x)];
  };
  const std::vector<std::string> names = test::listing_order(dir / "fonts");
  ASSERT_EQ(names.size(), 2u);
  // List rows at (32, 92) and (32, 108), in colour 7.
  for (std::int32_t y = 90; y <= 389; ++y)
    for (std::int32_t x = 30; x <= 409; ++x) {
      const bool ink = test::ink_at(glyphs, names[0], 32, 92, x, y) ||
                       test::ink_at(glyphs, names[1], 32, 108, x, y);
      ASSERT_EQ(pixel(x, y), ink ? 7 : 0) << "list box at " << x << "," << y;
    }
  // An empty field: nothing but the cursor bar, at column 0.
  for (std::int32_t y = 410; y <= 429; ++y)
    for (std::int32_t x = 34; x <= 429; ++x)
      ASSERT_EQ(pixel(x, y), 0) << "field at " << x << "," << y;
  EXPECT_EQ(g_text_cursor, 0);
  // The preview still shows "q": strip 1 starts at (442, 92).
  for (std::int32_t x = 0; x < 128; ++x) ASSERT_EQ(pixel(442 + x, 92), pattern(x, 1));
  reset_runtime();
}

// The dialog does not restart the cursor's blink: a hidden phase begun before it opens goes
// on, and after a long pause its first frame toggles at once. It closes in that frame (Esc).
TEST(FileDialogTest, TheBlinkStateCarriesIntoTheDialog) {
  struct Case {
    const char* what;
    double since_toggle;  // seconds since the last toggle, which hid the cursor
    bool shown;
  };
  const Case cases[] = {{"within the hidden phase", 0.1, false}, {"long after it", 5.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ChangeDir cd(dir.path());
    test::open_test_screen();
    const double opened = timer_seconds();  // the clock of the dialog's first frame
    const double toggled = opened - c.since_toggle;
    g_blink_time = toggled;
    g_blink_on = 0;
    input_parts().keys.push("\x1b");
    file_dialog("t", "ok");
    EXPECT_EQ(g_blink_on, c.shown ? 1 : 0);
    EXPECT_EQ(g_blink_time, c.shown ? opened : toggled);
    // The bar for cursor 0 lies on field pixels (2-3, 2-18): screen (32-33, 412-428).
    EXPECT_EQ(drawing_parts().screen.pixels[420 * 640 + 32], c.shown ? 10 : 0);
    reset_runtime();
  }
}

}  // namespace
}  // namespace fp
