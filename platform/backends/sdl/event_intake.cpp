#include "platform/backends/sdl/event_intake.h"

#include <algorithm>
#include <optional>

#include "platform/backends/sdl/sdl_keymap.h"
#include "platform/backends/sdl/wayland_connection.h"
#include "platform/runtime.h"

namespace fp {
namespace {

// The pointer at (x, y) in SDL's window coordinates, reported in screen pixels; on the
// borders around a scaled picture it lies off the screen.
void report_position(Runtime& rt, const PictureLayout& layout, std::int32_t x, std::int32_t y) {
  const std::optional<ScreenPoint> at =
      screen_point(layout, rt.screen.width, rt.screen.height, x, y);
  if (at) {
    rt.input.state.pointer_moved(at->x, at->y);
  } else {
    rt.input.state.pointer_moved(-1, -1);
  }
}

}  // namespace

std::size_t EventIntake::deliver(Runtime& rt, SDL_Window* window, const PictureLayout& layout) {
  const std::size_t wanted = std::min(room(), pending_.size());
  const int got = wanted == 0 ? 0
                              : SDL_PeepEvents(pending_.data(), static_cast<int>(wanted),
                                               SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  const std::size_t taken = got > 0 ? static_cast<std::size_t>(got) : 0;
  budget_ -= taken;
  for (std::size_t i = 0; i < taken; ++i) handle_event(rt, window, pending_[i], layout);
  const bool grabbed = SDL_GetWindowGrab(window) == SDL_TRUE;
  if (grabbed != grabbed_) {
    grabbed_ = grabbed;
    rt.input.state.grab_changed(grabbed);
  }
  return taken;
}

void EventIntake::report_pointer_again(Runtime& rt, SDL_Window* window,
                                       const PictureLayout& layout) {
  if (window == nullptr || SDL_GetMouseFocus() != window) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  report_position(rt, layout, x, y);
}

void EventIntake::handle_event(Runtime& rt, SDL_Window* window, const SDL_Event& event,
                               const PictureLayout& layout) {
  // SDL queues a key's text right behind its key press. With Ctrl or Alt held a key that
  // gives its own code may type as well (Alt+Q types "q" on X11): that text is dropped,
  // any other text (an input method's, say) is kept.
  const bool drop_text = drop_next_text_;
  drop_next_text_ = false;
  switch (event.type) {
    case SDL_KEYDOWN: {
      const KeyCode code = key_press_code(event.key.keysym);
      if (code.empty()) break;
      rt.input.state.key_arrived(code);
      drop_next_text_ = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
      break;
    }
    case SDL_TEXTINPUT:
      if (drop_text) break;
      for (const char byte :
           typed_keys(event.text.text,
                      rt.display.cp1251_letters ? TypedKeys::cp1251_letters : TypedKeys::cp437))
        rt.input.state.key_arrived(KeyCode(1, byte));
      break;
    case SDL_MOUSEMOTION:
      report_position(rt, layout, event.motion.x, event.motion.y);
      rt.input.state.buttons_are(mouse_button_bits(event.motion.state));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      report_position(rt, layout, event.button.x, event.button.y);
      const std::int32_t bit = mouse_button_bits(SDL_BUTTON(event.button.button));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        rt.input.state.button_down(bit);
      } else {
        rt.input.state.button_up(bit);
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      rt.input.state.wheel_moved(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                                 : event.wheel.y);
      break;
    case SDL_WINDOWEVENT:
      handle_window_event(rt, event.window.event);
      break;
    case SDL_QUIT:
      // Only Esc ends this program, but SDL tells a lost Wayland compositor this way too.
      end_process_if_wayland_lost(window);
      break;
    default:
      break;
  }
}

void EventIntake::handle_window_event(Runtime& rt, std::uint8_t what) {
  switch (what) {
    case SDL_WINDOWEVENT_ENTER:
      rt.input.state.pointer_entered();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      rt.input.state.pointer_left();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      rt.input.state.focus_gained();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      rt.input.state.focus_lost();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      refresh_window_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      rt.input.state.close_button();
      break;
    default:
      break;
  }
}

}  // namespace fp
