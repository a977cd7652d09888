// The canvas back-end of the browser build. Everything runs on the page's one thread: the
// program draws, and sleep_ms hands the page back to the browser (Asyncify unwinds the program
// and resumes it from a timer), which is when input events arrive and when the presentation
// step runs, every 10 ms of page time.
//
// Browser timers: a timeout set from inside a timeout is clamped to about 4 ms once they nest a
// few deep, so sleep_ms(1) returns after about 4 ms here, and the program's frame loops run at
// about 250 frames a second instead of the desktop's thousand. Nothing the user sees depends on
// the faster rate: the screen is shown every 10 ms either way. In a hidden tab the browser slows
// timers down further (to about one a second), and the program with them.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/web/browser_keys.h"
#include "platform/presenter.h"
#include "platform/runtime.h"

extern "C" {
// canvas_library.js
void fontpick_canvas_open(std::int32_t width, std::int32_t height);
void fontpick_canvas_put_rows(const std::uint8_t* rgba, std::int32_t first, std::int32_t count);
void fontpick_canvas_close();
int fontpick_page_has_focus();
}

namespace fp {
namespace {

constexpr double kPresentPeriodMs = 10.0;
constexpr std::size_t kMaxPendingEvents = 4096;
constexpr std::int32_t kButtonBits = 0x1F;  // left, right, middle, back, forward
constexpr const char* kCanvas = "#canvas";
const char* const kPage = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// What the page has told about the pointer, in canvas pixels.
struct Pointer {
  bool over_canvas = false;
  bool focused = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t buttons = 0;  // the browser's own bits are MouseState's: left 1, right 2, ...
  std::int32_t wheel = 0;
};

// One input event as the page gave it, kept until the next presentation step.
struct PageEvent {
  enum class Kind { move, press, release, enter, leave, wheel, focus, blur, key } kind;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t buttons = 0;
  std::int32_t wheel = 0;
  KeyCode key;
};

class WebBackend final : public Backend, private PresentTarget {
 public:
  ~WebBackend() override { stop(); }

  bool start(Runtime& rt) override {
    if (started_) return true;
    rt_ = &rt;
    width_ = rt.width;
    height_ = rt.height;
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    rgba_fresh_ = true;
    fontpick_canvas_open(width_, height_);
    pointer_.focused = fontpick_page_has_focus() != 0;
    listen();
    started_ = true;
    last_step_ms_ = emscripten_get_now();
    return true;
  }

  void stop() override {
    if (!started_) return;
    started_ = false;
    emscripten_html5_remove_all_event_listeners();
    fontpick_canvas_close();
    rt_ = nullptr;
  }

  void sleep_ms(std::int32_t ms) override {
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
    if (rt_ == nullptr || rt_->lock_depth > 0) return;
    const double now = emscripten_get_now();
    if (now - last_step_ms_ < kPresentPeriodMs) return;
    last_step_ms_ = now;
    presenter_.step(*rt_, *this);
  }

  double now_seconds() override { return emscripten_get_now() / 1000.0; }

 private:
  // The shared step converts the changed rows straight into the canvas's RGBA bytes.
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    if (width != width_ || height > height_) return {};
    const bool fresh = rgba_fresh_;
    rgba_fresh_ = false;
    return {rgba_.data(), static_cast<std::size_t>(width_), fresh, 1, true};
  }

  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    if (rgb != nullptr) return;  // only rows converted into rgba_ are put
    const std::int32_t rows = std::min(height_, presenter_.height());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgba_.data());
    for (const RowSpan& span : changed) {
      const std::int32_t first = std::max(span.first, 0);
      const std::int32_t last = std::min(span.last, rows - 1);
      if (first <= last) fontpick_canvas_put_rows(bytes, first, last - first + 1);
    }
  }

  void deliver_input(Runtime& rt) override {
    // A press and its release in one batch would never be seen by the program, which reads
    // button levels: the release waits for the next step.
    std::int32_t pressed_now = 0;
    std::size_t handled = 0;
    for (; handled < events_.size(); ++handled) {
      const PageEvent& event = events_[handled];
      if (event.kind == PageEvent::Kind::release && (pressed_now & ~event.buttons) != 0) break;
      if (event.kind == PageEvent::Kind::press) pressed_now |= event.buttons & ~pointer_.buttons;
      handle(rt, event);
    }
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(handled));
    const bool inside = pointer_.over_canvas && pointer_.focused && pointer_.x >= 0 &&
                        pointer_.y >= 0 && pointer_.x < rt.width && pointer_.y < rt.height;
    rt.mouse = inside ? MouseState{pointer_.x, pointer_.y, pointer_.wheel, pointer_.buttons, 0}
                      : kMouseAway;
  }

  void handle(Runtime& rt, const PageEvent& event) {
    switch (event.kind) {
      case PageEvent::Kind::enter:
      case PageEvent::Kind::move:
      case PageEvent::Kind::press:
      case PageEvent::Kind::release:
        pointer_.over_canvas = true;
        pointer_.x = event.x;
        pointer_.y = event.y;
        pointer_.buttons = event.buttons;
        // A click into the page gives it the focus; its focus event may come after.
        if (event.kind == PageEvent::Kind::press) pointer_.focused = true;
        break;
      case PageEvent::Kind::leave:
        pointer_.over_canvas = false;
        break;
      case PageEvent::Kind::wheel:
        pointer_.wheel += event.wheel;
        break;
      case PageEvent::Kind::focus:
        pointer_.focused = true;
        break;
      case PageEvent::Kind::blur:
        pointer_.focused = false;
        break;
      case PageEvent::Kind::key:
        rt.keys.push(event.key);
        break;
    }
  }

  // Events wait for the next step; a page that stops stepping (a hidden tab) drops the excess
  // rather than growing without end.
  void queue(PageEvent&& event) {
    if (events_.size() < kMaxPendingEvents) events_.push_back(std::move(event));
  }

  void listen() {
    emscripten_set_mousemove_callback(kCanvas, this, true, on_mouse);
    emscripten_set_mousedown_callback(kCanvas, this, true, on_mouse);
    emscripten_set_mouseup_callback(kCanvas, this, true, on_mouse);
    emscripten_set_mouseenter_callback(kCanvas, this, true, on_mouse);
    emscripten_set_mouseleave_callback(kCanvas, this, true, on_mouse);
    emscripten_set_wheel_callback(kCanvas, this, true, on_wheel);
    emscripten_set_keydown_callback(kPage, this, true, on_key);
    emscripten_set_focus_callback(kPage, this, true, on_focus);
    emscripten_set_blur_callback(kPage, this, true, on_focus);
  }

  // The event's position in canvas pixels: CSS shows the canvas at whole device pixels per
  // screen pixel, which need not be one CSS pixel.
  void canvas_point(const EmscriptenMouseEvent& mouse, PageEvent& event) const {
    double css_width = 0;
    double css_height = 0;
    emscripten_get_element_css_size(kCanvas, &css_width, &css_height);
    const double sx = css_width > 0 ? width_ / css_width : 1.0;
    const double sy = css_height > 0 ? height_ / css_height : 1.0;
    event.x = static_cast<std::int32_t>(static_cast<double>(mouse.targetX) * sx);
    event.y = static_cast<std::int32_t>(static_cast<double>(mouse.targetY) * sy);
  }

  static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* mouse, void* self) {
    auto& backend = *static_cast<WebBackend*>(self);
    PageEvent event{};
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        event.kind = PageEvent::Kind::press;
        break;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        event.kind = PageEvent::Kind::release;
        break;
      case EMSCRIPTEN_EVENT_MOUSEENTER:
        event.kind = PageEvent::Kind::enter;
        break;
      case EMSCRIPTEN_EVENT_MOUSELEAVE:
        event.kind = PageEvent::Kind::leave;
        break;
      default:
        event.kind = PageEvent::Kind::move;
        break;
    }
    backend.canvas_point(*mouse, event);
    event.buttons = mouse->buttons & kButtonBits;
    backend.queue(std::move(event));
    // The page keeps its own handling (focus, text selection stays off through CSS).
    return false;
  }

  static EM_BOOL on_wheel(int, const EmscriptenWheelEvent* wheel, void* self) {
    // One step per event, away from the user counting up, as on the desktop.
    const std::int32_t step = wheel->deltaY < 0 ? 1 : wheel->deltaY > 0 ? -1 : 0;
    if (step != 0) {
      PageEvent event{};
      event.kind = PageEvent::Kind::wheel;
      event.wheel = step;
      static_cast<WebBackend*>(self)->queue(std::move(event));
    }
    return false;
  }

  static EM_BOOL on_key(int, const EmscriptenKeyboardEvent* key, void* self) {
    BrowserKey browser;
    browser.code = key->code;
    browser.key = key->key;
    browser.shift = key->shiftKey != 0;
    browser.ctrl = key->ctrlKey != 0;
    browser.alt = key->altKey != 0;
    const std::vector<KeyCode> codes = browser_key_codes(browser);
    if (codes.empty()) return false;  // not a key the program takes: the browser keeps it
    auto& backend = *static_cast<WebBackend*>(self);
    for (const KeyCode& code : codes) {
      PageEvent event{};
      event.kind = PageEvent::Kind::key;
      event.key = code;
      backend.queue(std::move(event));
    }
    return true;
  }

  static EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void* self) {
    PageEvent event{};
    event.kind = type == EMSCRIPTEN_EVENT_FOCUS ? PageEvent::Kind::focus : PageEvent::Kind::blur;
    static_cast<WebBackend*>(self)->queue(std::move(event));
    return false;
  }

  bool started_ = false;
  Runtime* rt_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Presenter presenter_;
  std::vector<std::uint32_t> rgba_;  // the canvas's picture: R, G, B, 255 bytes a pixel
  bool rgba_fresh_ = true;           // holds nothing shown yet
  double last_step_ms_ = 0;
  Pointer pointer_;
  std::vector<PageEvent> events_;
};

}  // namespace

std::unique_ptr<Backend> make_web_backend() {
  return std::make_unique<WebBackend>();
}

}  // namespace fp
