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
void fontpick_canvas_point(std::int32_t client_x, std::int32_t client_y, std::int32_t* xy);
void fontpick_page_listen_typing(void* backend);
int fontpick_page_has_focus();
}

namespace fp {
namespace {

constexpr double kPresentPeriodMs = 10.0;
constexpr std::size_t kMaxPendingEvents = 4096;
constexpr std::int32_t kButtonBits = 0x1F;  // left, right, middle, back, forward
constexpr const char* kCanvas = "#canvas";
// The page's text box for on-screen keyboards: its keys are the canvas's.
constexpr const char* kTypingBox = "#typing";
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
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    fontpick_canvas_open(width_, height_);
    fontpick_page_listen_typing(this);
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
    fontpick_page_listen_typing(nullptr);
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
  // Rows are converted to XRGB8888 by the shared step, then to the canvas's RGBA bytes here.
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    if (rgb == nullptr) return;
    const auto w = static_cast<std::size_t>(width_);
    const std::int32_t rows = std::min(height_, presenter_.height());
    for (const RowSpan& span : changed) {
      const std::int32_t first = std::max(span.first, 0);
      const std::int32_t last = std::min(span.last, rows - 1);
      if (first > last || presenter_.width() != width_) continue;
      for (std::int32_t y = first; y <= last; ++y) {
        const std::uint32_t* src = rgb + static_cast<std::size_t>(y) * w;
        std::uint8_t* dst = rgba_.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
          const std::uint32_t c = src[x];
          dst[4 * x] = static_cast<std::uint8_t>(c >> 16);
          dst[4 * x + 1] = static_cast<std::uint8_t>(c >> 8);
          dst[4 * x + 2] = static_cast<std::uint8_t>(c);
          dst[4 * x + 3] = 0xFF;
        }
      }
      fontpick_canvas_put_rows(rgba_.data(), first, last - first + 1);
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
    // Keys only while the canvas (or the typing box) has the focus: elsewhere on the page they
    // are the page's, so Enter opens the file control and Tab moves on.
    emscripten_set_keydown_callback(kCanvas, this, true, on_key);
    emscripten_set_keydown_callback(kTypingBox, this, true, on_key);
    emscripten_set_focus_callback(kPage, this, true, on_focus);
    emscripten_set_blur_callback(kPage, this, true, on_focus);
  }

  // The event's position in canvas pixels: CSS shows the canvas at whole device pixels per
  // screen pixel, which need not be one CSS pixel, so the page maps it from the pointer
  // event's fractional position (a mouse event's whole CSS pixels miss some screen pixels).
  static void canvas_point(const EmscriptenMouseEvent& mouse, PageEvent& event) {
    std::int32_t xy[2] = {0, 0};
    fontpick_canvas_point(static_cast<std::int32_t>(mouse.clientX),
                          static_cast<std::int32_t>(mouse.clientY), xy);
    event.x = xy[0];
    event.y = xy[1];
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
    canvas_point(*mouse, event);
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
    if (browser_shortcut(browser)) return false;  // reload, find, Tab, ...: the browser's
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

 public:
  // Text the typing box took from an on-screen keyboard, one character a key as if typed.
  void take_text(const char* utf8) {
    for (const char byte : text_to_cp437(utf8)) {
      if (static_cast<unsigned char>(byte) < 0x20) continue;
      PageEvent event{};
      event.kind = PageEvent::Kind::key;
      event.key = KeyCode(1, byte);
      queue(std::move(event));
    }
  }

 private:
  bool started_ = false;
  Runtime* rt_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Presenter presenter_;
  std::vector<std::uint8_t> rgba_;  // the canvas's picture, 4 bytes a pixel
  double last_step_ms_ = 0;
  Pointer pointer_;
  std::vector<PageEvent> events_;
};

}  // namespace

// Called by the page (canvas_library.js) with the back-end it was given at start.
extern "C" EMSCRIPTEN_KEEPALIVE void fontpick_page_text(void* backend, const char* utf8) {
  if (backend != nullptr && utf8 != nullptr) static_cast<WebBackend*>(backend)->take_text(utf8);
}

std::unique_ptr<Backend> make_web_backend() {
  return std::make_unique<WebBackend>();
}

}  // namespace fp
