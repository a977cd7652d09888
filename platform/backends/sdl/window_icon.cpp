/*
 * Finds the running program through /proc/self/exe, tries two icon paths against its directory,
 * decodes the first that is a regular file and hands the pixels to SDL. An empty path or empty
 * pixels mean failure, on which set_window_icon returns early.
 */
#include "platform/backends/sdl/window_icon.h"

#include <png.h>

#include <cstring>
#include <system_error>

namespace fp {

std::filesystem::path window_icon_file(const std::filesystem::path& program) {
  const std::filesystem::path dir = program.parent_path();
  // Both relative to the program's directory, so that no build or install path is compiled in.
  for (const char* relative : {FONTPICK_INSTALLED_ICON, FONTPICK_BUILD_TREE_ICON}) {
    const std::filesystem::path candidate = dir / relative;
    // With an error_code a missing path yields false instead of throwing, so the next candidate is
    // tried.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

IconPixels read_icon_png(const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return {};
  // Only the header is read so far: the limit holds before resize allocates, at most 256 * 256 * 4
  // = 262144 bytes.
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide ||
      image.height > kMaxIconSide) {
    png_image_free(&image);
    return {};
  }
  // Set before PNG_IMAGE_SIZE, which depends on it: 48 x 48 gives 9216 bytes.
  image.format = PNG_FORMAT_RGBA;
  IconPixels icon;
  icon.width = static_cast<std::int32_t>(image.width);
  icon.height = static_cast<std::int32_t>(image.height);
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  // Frees the image's state whether it succeeds or not.
  if (png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) == 0) return {};
  return icon;
}

void set_window_icon(SDL_Window* window) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::filesystem::path file = window_icon_file(program);
  if (file.empty()) return;
  IconPixels icon = read_icon_png(file);
  if (icon.rgba.empty()) return;
  // The surface borrows icon.rgba, which must outlive it; RGBA32 means bytes in R, G, B, A order
  // on either endianness, as libpng wrote them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
  SDL_FreeSurface(surface);
}

}  // namespace fp
