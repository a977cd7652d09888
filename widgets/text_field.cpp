#include "widgets/text_field.h"

#include <string_view>

#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/panel.h"
#include "widgets/program_state.h"

namespace fp {

namespace {

constexpr double kBlinkPhase = 0.2;  // seconds

// The first / last n bytes of s: empty for n <= 0, the whole of s for n >= its length.
std::string_view first_bytes(std::string_view s, std::int64_t n) {
  if (n <= 0) return {};
  return s.substr(0, static_cast<std::size_t>(n));  // substr stops at the end
}
std::string_view last_bytes(std::string_view s, std::int64_t n) {
  if (n <= 0) return {};
  if (n >= static_cast<std::int64_t>(s.size())) return s;
  return s.substr(s.size() - static_cast<std::size_t>(n));
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

enum class Edit { none, home, end, left, right, backspace, del, insert };

Edit edit_for(const KeyCode& key) {
  struct Entry {
    std::string_view code;
    Edit edit;
  };
  static constexpr Entry kTable[] = {
      {"", Edit::none},
      {"\x1b", Edit::none},
      {"\x09", Edit::none},
      {"\x0d", Edit::none},
      {"\xff"
       "H",
       Edit::none},
      {"\xff"
       "P",
       Edit::none},
      {"\xff"
       "I",
       Edit::none},
      {"\xff"
       "Q",
       Edit::none},
      {"\xff"
       "R",
       Edit::none},
      {"\xff"
       "L",
       Edit::none},
      {"\xff"
       "G",
       Edit::home},
      {"\xff"
       "O",
       Edit::end},
      {"\xff"
       "K",
       Edit::left},
      {"\xff"
       "M",
       Edit::right},
      {"\x08", Edit::backspace},
      {"\xff"
       "S",
       Edit::del},
  };
  for (const Entry& e : kTable)
    if (key == e.code) return e.edit;
  return Edit::insert;  // characters and every extended key not named above
}

}  // namespace

std::string text_field(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       std::int32_t ox, std::int32_t oy, std::string& text, const KeyCode& key,
                       std::int32_t set_cursor) {
  if (set_cursor != -1) g_text_cursor = set_cursor;
  // The sum in 64 bits: in 32 it could overflow; the panel then wraps as every widget's does.
  open_panel(static_cast<std::int32_t>(std::int64_t{ox} + x),
             static_cast<std::int32_t>(std::int64_t{oy} + y), w, h, colour::light_grey);

  // 64-bit so that c - 1 and c + 1 stay exact for any stored cursor.
  const std::int64_t c = g_text_cursor;
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  std::int64_t cursor = c;
  switch (edit_for(key)) {
    case Edit::none:
      break;
    case Edit::home:
      cursor = 0;
      break;
    case Edit::end:
      cursor = n;
      break;
    case Edit::left:
      cursor = c - 1;
      break;
    case Edit::right:
      cursor = c + 1;
      break;
    case Edit::backspace:
      text = joined(first_bytes(text, c - 1), last_bytes(text, n - c));
      cursor = c - 1;
      break;
    case Edit::del:
      text = joined(first_bytes(text, c), last_bytes(text, n - c - 1));
      break;
    case Edit::insert:
      // An extended key goes in with both bytes while the cursor moves by one.
      text = joined(first_bytes(text, c), key, last_bytes(text, n - c));
      cursor = c + 1;
      break;
  }
  if (cursor < 0) cursor = 0;
  if (cursor > static_cast<std::int64_t>(text.size()))
    cursor = static_cast<std::int64_t>(text.size());
  g_text_cursor = static_cast<std::int32_t>(cursor);

  draw_text(2, 2, text, std::nullopt);
  blink_cursor(8 * g_text_cursor + 2, 2);
  return text;
}

void blink_cursor(std::int32_t x, std::int32_t y) {
  if (g_blink_time == 0.0) g_blink_time = timer_seconds();
  const double now = timer_seconds();
  // Tested only when drawn, so each phase lasts until the first frame after 0.2 s.
  if (now - g_blink_time > kBlinkPhase) {
    g_blink_time = now;
    g_blink_on = 1 - g_blink_on;
  }
  // Until the next toggle the cursor looks the same: the frames until then may rest.
  note_change_after(g_blink_time, kBlinkPhase);
  if (g_blink_on != 0) draw_line(x, y, 1, 15, colour::light_green, LineType::box, kSolid, true);
}

}  // namespace fp
