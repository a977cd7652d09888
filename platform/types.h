// Value types shared by every platform operation and by the program that calls them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace fp {

// Result codes of the platform operations that report one.
inline constexpr std::int32_t kResultOk = 0;
inline constexpr std::int32_t kResultCannot = 1;      // the call cannot be carried out
inline constexpr std::int32_t kResultCannotOpen = 2;  // the file cannot be opened
inline constexpr std::int32_t kResultBadFile = 3;     // a bad or unreadable file

// A palette index, or "none" (meaning: the operation's default colour).
using OptColour = std::optional<std::int32_t>;

// One palette entry, 8 bits per channel.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
using Palette = std::array<Rgb, 256>;

// What get_mouse reports. All five are -1 while the pointer is outside the client area
// or the window is not the active one.
struct MouseState {
  std::int32_t x = -1;
  std::int32_t y = -1;
  std::int32_t wheel = -1;
  std::int32_t buttons = -1;  // bit 0 left, 1 right, 2 middle, 3 and 4 the extra buttons
  std::int32_t clip = -1;
  friend bool operator==(const MouseState&, const MouseState&) = default;
};
inline constexpr MouseState kMouseAway{};
inline constexpr std::int32_t kLeftButton = 1;  // bit 0 of MouseState::buttons

// A key as read_key returns it: "" none, one byte a character (code page 437),
// or 0xFF followed by an extended code.
using KeyCode = std::string;
inline constexpr char kExtendedKey = '\xff';
inline constexpr char kCloseButtonCode = 'k';  // 0xFF 0x6B: the window's close button

}  // namespace fp
