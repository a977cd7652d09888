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
// ...) or its typed character in code page 437. Empty when the program takes nothing from the
// press: then, and only then, the browser keeps its own action for the key.
std::vector<KeyCode> browser_key_codes(const BrowserKey& press);

}  // namespace fp
