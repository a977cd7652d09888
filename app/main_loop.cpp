#include "app/main_loop.h"

#include <array>
#include <cstdio>
#include <optional>

#include "app/toolbar.h"
#include "files/load_block.h"
#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "platform/text/cp1251.h"
#include "widgets/file_dialog.h"
#include "widgets/program_state.h"
#include "widgets/screen_words.h"

namespace fp {

namespace {

constexpr std::int32_t kTextHeight = 16;  // glyph height of the 8 x 16 text font
constexpr char kEsc = '\x1b';

}  // namespace

int run_program(std::optional<std::string>* picked) {
  // Without any window nobody could see the program or end it with Esc: say why and stop.
  // Other results are not looked at: the program goes on whatever the platform reports.
  if (open_screen(640, 480, 8, 1, true, 0) != kResultOk) {
    std::fprintf(stderr, "fontpick: %s\n", why_no_window().c_str());
    reset_runtime();
    return kNoWindowStatus;
  }
  set_text_rows(std::nullopt, 30);
  load_block(kFontFile, glyph_table(), nullptr);

  const std::string open_caption = cp1251("Открыть");
  const std::string save_caption = cp1251("Сохранить");
  std::array<Button, 2> toolbar{};
  add_button(toolbar, 1, open_caption, kTextHeight);
  add_button(toolbar, 2, save_caption, kTextHeight);

  const std::string words = main_screen_words(open_caption, save_caption);
  for (;;) {
    describe_screen(words);
    // Wipes the work area, the dialog's leftovers included; a single operation, no bracket.
    draw_line(0, 20, 639, 479, colour::black, LineType::filled_box, kSolid, false);
    const MouseState mouse = get_mouse();
    const std::int32_t clicked = poll_buttons(toolbar, 2, mouse.x, mouse.y, mouse.buttons);
    std::string name;
    std::string* const name_out = picked != nullptr ? &name : nullptr;
    if (clicked == 1) g_chosen_name = file_dialog(open_caption, open_caption, name_out);
    if (clicked == 2) g_chosen_name = file_dialog(save_caption, save_caption, name_out);
    if (picked != nullptr && clicked > 0) {
      if (g_chosen_name == kConfirmResult) *picked = name;
      break;
    }
    sleep_ms(1);
    // One key a frame; every key but Esc, the close button's included, is dropped.
    const KeyCode key = read_key();
    if (key.size() == 1 && key[0] == kEsc) break;
  }

  toolbar = {};
  reset_runtime();  // stops the back-end, which closes the window
  return 0;
}

}  // namespace fp
