// Windows' virtual keys as PC key positions (the extended-code tables themselves are
// platform/backends/pc_keys.cpp). Pure, with the virtual-key numbers spelled out here, so the
// table is tested natively without Windows' headers.
#pragma once

#include <cstdint>

#include "platform/backends/pc_keys.h"

namespace fp {

struct Win32KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The press a WM_KEYDOWN or WM_SYSKEYDOWN of this virtual key gives: extended is bit 24 of its
// lParam (the grey keys beside the keypad, and the keypad's Enter). The keypad's navigation
// keys (Num Lock off, or Shift held) come as the arrows without that bit and become the
// keypad's keys with Num Lock off; its digits as VK_NUMPAD0..9, with Num Lock on.
PcKeyPress win32_key_press(std::uint32_t virtual_key, bool extended, const Win32KeyState& held);

}  // namespace fp
