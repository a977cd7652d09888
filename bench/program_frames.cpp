/*
 * Drives the program's screen one frame at a time, with no sleep between frames. The calls build
 * on each other through the global runtime: first the screen is opened, then the toolbar made and
 * a main frame drawn, then the dialog opened and its frames drawn over it. The capture runs that
 * order once and returns the resulting pixels.
 */
#include "program_frames.h"

#include <unistd.h>

#include <optional>

#include "platform/text/cp1251.h"
#include "files/load_block.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "widgets/font_preview.h"
#include "widgets/list_box.h"
#include "widgets/panel.h"
#include "widgets/program_state.h"
#include "widgets/push_button.h"
#include "widgets/text_field.h"

namespace fp::bench {

void open_program_screen(std::string_view backend) {
  reset_runtime(backend);
  reset_program_state();
  if (chdir(FONTPICK_DEMO_DIR) != 0) return;
  open_screen(kWidth, kHeight, 8, 1, true, 0);
  set_text_rows(std::nullopt, 30);
  load_block("font16", glyph_table());
}

MainScreen start_main_screen() {
  MainScreen screen;
  add_button(screen.toolbar, 1, cp1251("Открыть"), 16);
  add_button(screen.toolbar, 2, cp1251("Сохранить"), 16);
  return screen;
}

void main_loop_frame(const MainScreen& screen) {
  // Clears 640 x 460 pixels and leaves the top 20 rows to the toolbar.
  draw_line(0, 20, 639, 479, 0, LineType::filled_box, kSolid, false);
  const MouseState mouse = get_mouse();
  poll_buttons(screen.toolbar, 2, mouse.x, mouse.y, mouse.buttons);
}

Dialog open_dialog() {
  Dialog dialog;
  open_panel(20, 60, 600, 400, 7);
  draw_text(2, 2, cp1251("Открыть"), std::nullopt);
  draw_circle(599, 0, 70, 12, 1.0, 0.0f, kFullCircle, true);
  dialog.names[0] = dir_first("fonts/*", kAttrReadOnly | kAttrArchive);
  // An empty name ends the list: with three files, count stops at 3 and names[3] is empty. At the
  // limit names[100] is still written and read, so the array needs 101 entries.
  while (!dialog.names[static_cast<std::size_t>(dialog.count)].empty() && dialog.count < 100) {
    ++dialog.count;
    dialog.names[static_cast<std::size_t>(dialog.count)] = dir_next();
  }
  return dialog;
}

void dialog_frame(Dialog& dialog) {
  const KeyCode key = read_key();
  lock_screen();
  // Positions are relative to the panel at 20, 60, passed along as the origin: 10, 30 lands on
  // screen pixel 30, 90.
  std::string selected =
      list_box(10, 30, 400, 300, 20, 60, dialog.names, dialog.count, dialog.first);
  if (!selected.empty()) {
    // A name picked in the list replaces the typed text, and its length goes in as the last
    // argument; with no pick, -1 does.
    const auto end = static_cast<std::int32_t>(selected.size());
    dialog.text = text_field(10, 350, 400, 20, 20, 60, selected, key, end);
  } else {
    dialog.text = text_field(10, 350, 400, 20, 20, 60, dialog.text, key, -1);
  }
  font_preview(420, 30, 170, 300, 20, 60, dialog.text);
  push_button(500, 350, 80, 20, 60, cp1251("Открыть"));
  push_button(500, 370, 80, 20, 60, cp1251("Отменить"));
  unlock_screen(-1, -1);
}

std::vector<std::uint8_t> capture_dialog_frame(const std::string& file) {
  open_program_screen();
  const MainScreen screen = start_main_screen();
  main_loop_frame(screen);
  Dialog dialog = open_dialog();
  dialog.text = file;
  dialog_frame(dialog);
  return runtime().screen.pixels;
}

}  // namespace fp::bench
