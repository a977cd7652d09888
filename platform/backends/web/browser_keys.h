// A browser's key press (KeyboardEvent code, key and modifiers) as the KeyCodes the desktop
// gives for the same key. Plain C++, so the table can be tested without a browser.
#pragma once

#include <string_view>
#include <vector>

#include "platform/backends/pc_keys.h"
#include "platform/types.h"

namespace fp {

struct BrowserKey {
  std::string_view code;  // the key's position: "KeyA", "ArrowLeft", "Numpad5", ...
  std::string_view key;   // what it stands for: "a", "Ф", "Home", "Shift", "Dead", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key position a KeyboardEvent code names; PcKey::none for keys the program has no use
// for (Shift, Space, ...).
PcKey pc_key_for_code(std::string_view code);

// What a key press gives the program: the key's own code (Esc, Enter, Home, Ctrl + letter,
// ...) or its typed character as typed_keys makes it (code page 437; with
// TypedKeys::cp1251_letters a Cyrillic letter too). Empty when the program takes nothing from
// the press: then, and only then, the browser keeps its own action for the key.
std::vector<KeyCode> browser_key_codes(const BrowserKey& press, TypedKeys keys = TypedKeys::cp437);

// Whether the press is one of the browser's own shortcuts, which the page leaves to it on
// every screen and never gives the program: Tab and Shift+Tab (the focus leaves the canvas),
// reload (F5, Ctrl+R, Ctrl+Shift+R), address bar (Ctrl+L, Alt+D, F6), new tab or window
// (Ctrl+T, Ctrl+N, Ctrl+Shift+T, Ctrl+Shift+N), close and switch tabs (Ctrl+W, Ctrl+Tab,
// Ctrl+PgUp, Ctrl+PgDn), find (Ctrl+F, Ctrl+G, F3), print (Ctrl+P), back and forward (Alt+Left,
// Alt+Right), full screen (F11) and the developer tools (F12, Ctrl+Shift+I, J or C, Ctrl+U); not
// Shift+F11 or Shift+F12, which no browser uses.
bool browser_shortcut(const BrowserKey& press);

}  // namespace fp
