#include "platform/backends/web/browser_keys.h"

#include <array>
#include <string>

namespace fp {
namespace {

struct NamedCode {
  std::string_view code;
  PcKey key;
};

// The keys outside the runs that pc_key_for_code maps by offset.
constexpr std::array<NamedCode, 32> kNamedCodes{{
    {"Escape", PcKey::escape},
    {"Enter", PcKey::enter},
    {"Tab", PcKey::tab},
    {"Backspace", PcKey::backspace},
    {"Home", PcKey::home},
    {"ArrowUp", PcKey::up},
    {"PageUp", PcKey::page_up},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"End", PcKey::end},
    {"ArrowDown", PcKey::down},
    {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},
    {"Delete", PcKey::del},
    {"NumpadDecimal", PcKey::keypad_period},
    {"NumpadDivide", PcKey::keypad_divide},
    {"NumpadMultiply", PcKey::keypad_multiply},
    {"NumpadSubtract", PcKey::keypad_minus},
    {"NumpadAdd", PcKey::keypad_plus},
    {"NumpadEnter", PcKey::keypad_enter},
    {"Minus", PcKey::minus},
    {"Equal", PcKey::equals},
    {"BracketLeft", PcKey::left_bracket},
    {"BracketRight", PcKey::right_bracket},
    {"Backslash", PcKey::backslash},
    {"Semicolon", PcKey::semicolon},
    {"Quote", PcKey::apostrophe},
    {"Backquote", PcKey::grave},
    {"Comma", PcKey::comma},
    {"Period", PcKey::period},
    {"Slash", PcKey::slash},
    {"IntlBackslash", PcKey::backslash},
}};

PcKey offset_key(PcKey first, int offset) {
  return static_cast<PcKey>(static_cast<int>(first) + offset);
}

// The number after prefix when code is prefix + one or two digits, else -1.
int numbered(std::string_view code, std::string_view prefix) {
  if (!code.starts_with(prefix)) return -1;
  const std::string_view digits = code.substr(prefix.size());
  if (digits.empty() || digits.size() > 2) return -1;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Whether text is exactly one UTF-8 character (key names such as "Shift" are longer).
bool one_character(std::string_view text) {
  if (text.empty()) return false;
  std::size_t leads = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++leads;
  return leads == 1;
}

}  // namespace

PcKey pc_key_for_code(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return offset_key(PcKey::a, code[3] - 'A');
  if (const int digit = numbered(code, "Digit"); digit >= 0 && digit <= 9)
    return digit == 0 ? PcKey::digit_0 : offset_key(PcKey::digit_1, digit - 1);
  if (const int f = numbered(code, "F"); f >= 1 && f <= 12) return offset_key(PcKey::f1, f - 1);
  if (const int digit = numbered(code, "Numpad"); digit >= 0 && digit <= 9)
    return offset_key(PcKey::keypad_0, digit);
  for (const NamedCode& named : kNamedCodes)
    if (named.code == code) return named.key;
  return PcKey::none;
}

std::vector<KeyCode> browser_key_codes(const BrowserKey& press, TypedKeys keys) {
  PcKeyPress pc;
  pc.key = pc_key_for_code(press.code);
  pc.shift = press.shift;
  pc.ctrl = press.ctrl;
  pc.alt = press.alt;
  // The event has no Num Lock state of its own: a keypad digit key stands for its digit with
  // Num Lock on and for Home, End, ... with it off.
  pc.num_lock = press.code.starts_with("Numpad") && one_character(press.key) && press.key != "+" &&
                press.key != "-" && press.key != "*" && press.key != "/";
  if (press.key.size() == 1) {
    const char c = press.key[0];
    if (c >= 'a' && c <= 'z') pc.layout_letter = c;
    if (c >= 'A' && c <= 'Z') pc.layout_letter = static_cast<char>(c - 'A' + 'a');
  }
  const KeyCode own = pc_key_code(pc);
  if (!own.empty()) return {own};
  // As on the desktop, a key held with Ctrl or Alt types nothing.
  if (press.ctrl || press.alt || !one_character(press.key)) return {};
  std::vector<KeyCode> typed;
  for (const char byte : typed_keys(press.key, keys)) typed.emplace_back(1, byte);
  return typed;
}

bool browser_shortcut(const BrowserKey& press) {
  const std::string_view code = press.code;
  if (code == "Tab" && !press.alt) return true;
  // Shift+F3 finds backwards, Shift+F5 reloads, Shift+F6 moves the focus back; Shift+F11 and
  // Shift+F12 are no browser's, so they are the program's, as on the desktop.
  if (!press.ctrl && !press.alt) {
    if (code == "F3" || code == "F5" || code == "F6") return true;
    return !press.shift && (code == "F11" || code == "F12");
  }
  if (press.alt && !press.ctrl)
    return code == "KeyD" || code == "ArrowLeft" || code == "ArrowRight";
  if (press.alt) return false;
  if (code == "PageUp" || code == "PageDown" || code == "F5") return true;
  // Ctrl + letter, by the letter it stands for in the layout (as the browser reads them).
  char letter = 0;
  if (press.key.size() == 1 && press.key[0] >= 'a' && press.key[0] <= 'z') letter = press.key[0];
  if (press.key.size() == 1 && press.key[0] >= 'A' && press.key[0] <= 'Z')
    letter = static_cast<char>(press.key[0] - 'A' + 'a');
  if (letter == 0 && code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' &&
      code[3] <= 'Z')
    letter = static_cast<char>(code[3] - 'A' + 'a');
  constexpr std::string_view kPlain = "rltnwfgpu";
  constexpr std::string_view kShifted = "rtnijc";
  return letter != 0 && (press.shift ? kShifted : kPlain).find(letter) != std::string_view::npos;
}

}  // namespace fp
