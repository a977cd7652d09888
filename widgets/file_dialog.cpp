#include "widgets/file_dialog.h"

#include <array>
#include <optional>

#include "platform/text/cp1251.h"
#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/font_preview.h"
#include "widgets/list_box.h"
#include "widgets/panel.h"
#include "widgets/push_button.h"
#include "widgets/screen_words.h"
#include "widgets/text_field.h"

namespace fp {

namespace {

constexpr std::int32_t kOriginX = 20;
constexpr std::int32_t kOriginY = 60;
constexpr std::size_t kMaxNames = 100;
// At most 100 names and the empty slot that ends them.
using FileList = std::array<std::string, kMaxNames + 1>;
constexpr std::int32_t kListMask = kAttrReadOnly | kAttrArchive;  // ordinary files only
constexpr char kEsc = '\x1b';

// Fills names in listing order and returns the count. Stops after 100 names, so nothing is
// written past the table, and reads the rest of the listing so that it ends closed.
std::int32_t list_fonts(FileList& names) {
  std::size_t count = 0;
  names[0] = dir_first(kFontPattern, kListMask);
  while (!names[count].empty()) {
    ++count;
    if (count == kMaxNames) {
      while (!dir_next().empty()) {
      }
      break;
    }
    names[count] = dir_next();
  }
  return static_cast<std::int32_t>(count);
}

}  // namespace

std::string file_dialog(const std::string& title, const std::string& confirm_caption,
                        std::string* confirmed_text) {
  FileList names{};
  std::int32_t first = 0;
  KeyCode key;
  std::string selected;
  std::string text;
  bool done = false;
  std::string result;

  open_panel(kOriginX, kOriginY, 600, 400, colour::light_grey);
  draw_text(2, 2, title, std::nullopt);
  // Centred on the top-right corner: clipping leaves its lower-left quarter.
  draw_circle(599, 0, 70, colour::light_red, 1.0, 0.0f, kFullCircle, true);
  const std::int32_t count = list_fonts(names);

  const std::string cancel_caption = cp1251("Отменить");
  while (!done) {
    key = read_key();
    lock_screen();
    std::int32_t lit = -1;
    selected = list_box(10, 30, 400, 300, kOriginX, kOriginY, names, count, first, &lit);
    if (!selected.empty()) {
      // The clicked name replaces the text, with the cursor at its end and this frame's key.
      const auto end = static_cast<std::int32_t>(selected.size());
      text = text_field(10, 350, 400, 20, kOriginX, kOriginY, selected, key, end);
    } else {
      text = text_field(10, 350, 400, 20, kOriginX, kOriginY, text, key, -1);
    }
    font_preview(420, 30, 170, 300, kOriginX, kOriginY, text);
    describe_screen(dialog_words(title, names, count, lit, text));
    // Closing checks in the order confirm, cancel, Esc: a later one wins.
    if (push_button(500, 350, 80, kOriginX, kOriginY, confirm_caption) == 1) {
      done = true;
      result = kConfirmResult;
    }
    if (push_button(500, 370, 80, kOriginX, kOriginY, cancel_caption) == 1) {
      done = true;
      result.clear();
    }
    unlock_screen(-1, -1);  // presents the whole frame, the last one included
    if (key.size() == 1 && key[0] == kEsc) {
      done = true;
      result.clear();
    }
    sleep_ms(1);
  }

  close_panel();  // reset_window, then reset_view
  if (confirmed_text != nullptr && result == kConfirmResult) *confirmed_text = text;
  return result;
}

}  // namespace fp
