// What a back-end (the SDL window or the headless one) provides to the runtime.
#pragma once

#include <cstdint>
#include <memory>

namespace fp {

struct Runtime;

class Backend {
 public:
  virtual ~Backend() = default;
  // Brings the screen up (a window, or nothing for headless). false: no window can be had.
  // Called by open_screen with the runtime's screen already allocated.
  virtual bool start(Runtime& rt) = 0;
  // Stops presentation and closes the window; called before the runtime goes away.
  virtual void stop() = 0;
  virtual void sleep_ms(std::int32_t ms) = 0;
  virtual double now_seconds() = 0;
};

enum class BackendKind { automatic, headless, window };

// automatic: FONTPICK_VIDEO=headless selects the headless back-end, anything else the window.
std::unique_ptr<Backend> make_backend(BackendKind kind);
std::unique_ptr<Backend> make_headless_backend();
std::unique_ptr<Backend> make_window_backend();

}  // namespace fp
