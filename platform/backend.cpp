/*
 * Turns a BackendKind into a back-end. The automatic kind becomes headless only if FONTPICK_VIDEO
 * is exactly "headless", otherwise window; an explicit kind ignores the variable.
 */
#include "platform/backend.h"

#include <cstdlib>
#include <string_view>

namespace fp {

std::unique_ptr<Backend> make_backend(BackendKind kind) {
  if (kind == BackendKind::automatic) {
    const char* video = std::getenv("FONTPICK_VIDEO");
    kind = (video != nullptr && std::string_view(video) == "headless") ? BackendKind::headless
                                                                       : BackendKind::window;
  }
  return kind == BackendKind::headless ? make_headless_backend() : make_window_backend();
}

}  // namespace fp
