#pragma once

// The window's icon (_NET_WM_ICON on X11, what task bars show), from the PNG icon the program
// is installed with.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fp {

// Where the icon of the program at `program` lies: the installed copy under the prefix the
// program runs from (prefix/bin/fontpick: prefix/share/icons/hicolor/48x48/apps/fontpick.png),
// else the one a build tree makes beside its program (generated/fontpick.png). Empty when
// neither is a regular file.
std::filesystem::path window_icon_file(const std::filesystem::path& program);

struct IconPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

// The picture of a PNG of at most kMaxIconSide pixels a side, as RGBA; empty (0 x 0) when the
// file cannot be read, is no PNG or is larger.
inline constexpr std::int32_t kMaxIconSide = 256;
IconPixels read_icon_png(const std::filesystem::path& file);

// Gives the window the running program's icon; without one the window keeps none, silently.
void set_window_icon(SDL_Window* window);

}  // namespace fp
