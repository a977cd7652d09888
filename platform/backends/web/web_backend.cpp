// The canvas back-end of the browser build. Everything runs on the page's one thread: the
// program draws, and sleep_ms hands the page back to the browser (Asyncify unwinds the program
// and resumes it from a timer), which is when input events arrive; the presentation step runs
// in sleep_ms too, every 10 ms of page time, just before the page is handed back.
//
// Browser timers: a timeout set from inside a timeout is clamped to about 4 ms once they nest a
// few deep, so sleep_ms(1) returns after about 4 ms here, and the program's frame loops run at
// about 250 frames a second instead of the desktop's thousand. Nothing the user sees depends on
// the faster rate: the screen is shown every 10 ms either way. In a hidden tab the browser slows
// timers down further (to about one a second), and the program with them.
//
// Frames at rest (platform/present/frame_rest.h): while the frames would draw what the screen
// holds, the program does not wake every 4 ms but waits in one sleep (rest_frames), which an
// input event, a change to the page's files or the announced change's time ends. A frame drawn
// before the rest and not yet shown is shown at its step's time, from inside the rest.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/web/browser_keys.h"
#include "platform/input/input_state.h"
#include "platform/present/frame_rest.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "platform/text/cp1251_utf8.h"

extern "C" {
// canvas_library.js
void fontpick_canvas_open(std::int32_t width, std::int32_t height);
void fontpick_canvas_put_rows(const std::uint8_t* rgba, std::int32_t first, std::int32_t count);
void fontpick_canvas_close();
void fontpick_canvas_point(std::int32_t client_x, std::int32_t client_y, std::int32_t* xy);
void fontpick_page_listen_typing(void* backend);
int fontpick_page_has_focus();
int fontpick_page_files_placed();
void fontpick_page_describe(const char* utf8);
// file_tree_library.js
double fontpick_file_tree_version();
}

namespace fp {
namespace {

constexpr double kPresentPeriodMs = 10.0;
constexpr std::int32_t kButtonBits = 0x1F;  // left, right, middle, back, forward
constexpr const char* kCanvas = "#canvas";
// The page's text box for on-screen keyboards: its keys are the canvas's.
constexpr const char* kTypingBox = "#typing";
const char* const kPage = EMSCRIPTEN_EVENT_TARGET_WINDOW;

class WebBackend final : public Backend, private PresentTarget {
 public:
  ~WebBackend() override { stop(); }

  bool start(Runtime& rt) override {
    if (started_) return true;
    rt_ = &rt;
    width_ = rt.screen.width;
    height_ = rt.screen.height;
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    rgba_fresh_ = true;
    fontpick_canvas_open(width_, height_);
    fontpick_page_listen_typing(this);
    if (fontpick_page_has_focus() != 0) rt.input.state.focus_gained();
    listen();
    started_ = true;
    // The first sleep shows the first frame at once, not a period later.
    last_step_ms_ = emscripten_get_now() - kPresentPeriodMs;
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

  // The step runs before the page is handed back rather than after: the rows the frame has
  // just drawn are still in the caches then, where after the browser's 4 ms they are not. It
  // shows the same frame either way (nothing draws while the program sleeps), and the input
  // that comes in during the sleep waits for the next step either way.
  void sleep_ms(std::int32_t ms) override {
    if (rt_ != nullptr) {
      step_owed_ = true;  // the frame that ends here may have drawn
      step_if_due();
    }
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
  }

  // Sleeps on while rest_goes_on. The literal loop would step every 10 ms meanwhile: the first
  // of those steps shows what the last frame drew, and the others show nothing new and find no
  // input waiting, so only that first one is run. Input ends the rest at the step the literal
  // loop would deliver it at, 10 ms after the last (or a whole number of periods): what comes
  // together (a tap's press and release) is delivered together, as there.
  void rest_frames(Runtime& rt) override {
    using Clock = std::chrono::steady_clock;
    FrameRest& fr = rt.frame_rest;
    for (;;) {
      Clock::time_point until = Clock::now() + std::chrono::hours(24);
      bool input_waits = false;
      double step_at = 0;
      {
        std::lock_guard lock(rt.lock.frame_mutex);
        const double now = now_seconds();
        const double now_ms = emscripten_get_now();
        input_waits = rt.input.state.waiting() > 0;
        if (input_waits) {
          const double periods = std::ceil((now_ms - last_step_ms_) / kPresentPeriodMs);
          step_at = last_step_ms_ + kPresentPeriodMs * std::max(periods, 1.0);
          until = Clock::now() + milliseconds(step_at - now_ms);
        } else {
          if (!rest_goes_on(rt, now) || fr.files.changed()) break;
          if (fr.has_due)
            until = std::min(
                until, Clock::now() + milliseconds((fr.due_since + fr.due_after - now) * 1000));
          if (step_owed_)
            until = std::min(
                until, Clock::now() + milliseconds(last_step_ms_ + kPresentPeriodMs - now_ms));
          fr.resting = true;  // input ends this wait
        }
      }
      fr.signal.wait(until, -1);
      {
        std::lock_guard lock(rt.lock.frame_mutex);
        fr.resting = false;
      }
      if (!input_waits) {
        step_if_due();
      } else if (emscripten_get_now() >= step_at) {
        // The step that delivers it; the next frame reads it.
        if (rt.lock.depth == 0) run_step(emscripten_get_now());
        break;
      }
    }
  }

  double now_seconds() override { return emscripten_get_now() / 1000.0; }

  // The page gives the words to the canvas's description and tells a screen reader what
  // changed. A byte the code page leaves undefined reads as "?".
  void describe(std::string_view text) override {
    std::string bytes(text);
    std::replace(bytes.begin(), bytes.end(), '\x98', '?');
    fontpick_page_describe(cp1251_to_utf8(bytes).value_or("").c_str());
  }

  // The page puts its stored files in once it has read them, which the first frames do not
  // wait for; a listing does.
  void await_placed_files() override {
    while (fontpick_page_files_placed() == 0) sleep_ms(1);
  }

  // The page's files live in its own memory, and every change to them moves the page's count.
  std::optional<std::uint64_t> file_tree_version() override {
    return static_cast<std::uint64_t>(fontpick_file_tree_version());
  }

 private:
  static std::chrono::steady_clock::duration milliseconds(double ms) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(std::max(ms, 0.0)));
  }

  // The presentation step, when 10 ms of page time have passed since the last one and the
  // program holds no frame lock.
  void step_if_due() {
    if (rt_ == nullptr || rt_->lock.depth != 0 || !step_owed_) return;
    const double now = emscripten_get_now();
    if (now - last_step_ms_ >= kPresentPeriodMs) run_step(now);
  }

  void run_step(double now_ms) {
    last_step_ms_ = now_ms;
    step_owed_ = false;
    presenter_.step(*rt_, *this);
  }

  // After an event reported input, with the frame lock held: a rest under way ends.
  void input_came() {
    if (rt_ != nullptr) input_delivered(*rt_);
  }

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

  // The page's events went to the input state as they came (report()); the step applies them.
  void deliver_input(Runtime&) override {}

  // The callbacks run while the program sleeps, on the page's one thread.
  InputState* input() { return rt_ != nullptr ? &rt_->input.state : nullptr; }

  // Which typed characters are keys: the program's --keys (the page's keys=, in its address).
  TypedKeys typed_keys() const {
    return rt_ != nullptr && rt_->display.cp1251_letters ? TypedKeys::cp1251_letters
                                                         : TypedKeys::cp437;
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
  static void report_position(InputState& input, const EmscriptenMouseEvent& mouse) {
    std::int32_t xy[2] = {0, 0};
    fontpick_canvas_point(static_cast<std::int32_t>(mouse.clientX),
                          static_cast<std::int32_t>(mouse.clientY), xy);
    input.pointer_moved(xy[0], xy[1]);
  }

  static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* mouse, void* self) {
    auto& backend = *static_cast<WebBackend*>(self);
    InputState* input = backend.input();
    if (input == nullptr) return false;
    std::lock_guard lock(backend.rt_->lock.frame_mutex);
    if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
      input->pointer_left();
      backend.input_came();
      return false;
    }
    input->pointer_entered();  // any other pointer event on the canvas is over it
    // A click into the page gives it the focus; its focus event may come after.
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) input->focus_gained();
    backend.report_position(*input, *mouse);
    // The browser's own bits are MouseState's: left 1, right 2, middle 4, back 8, forward 16.
    input->buttons_are(mouse->buttons & kButtonBits);
    backend.input_came();
    // The page keeps its own handling (focus, text selection stays off through CSS).
    return false;
  }

  static EM_BOOL on_wheel(int, const EmscriptenWheelEvent* wheel, void* self) {
    // One step per event, away from the user counting up, as on the desktop.
    const std::int32_t step = wheel->deltaY < 0 ? 1 : wheel->deltaY > 0 ? -1 : 0;
    auto& backend = *static_cast<WebBackend*>(self);
    if (step != 0 && backend.input() != nullptr) {
      std::lock_guard lock(backend.rt_->lock.frame_mutex);
      backend.input()->wheel_moved(step);
      backend.input_came();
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
    auto& backend = *static_cast<WebBackend*>(self);
    const std::vector<KeyCode> codes = browser_key_codes(browser, backend.typed_keys());
    if (codes.empty()) return false;  // not a key the program takes: the browser keeps it
    if (backend.input() == nullptr) return true;
    std::lock_guard lock(backend.rt_->lock.frame_mutex);
    for (const KeyCode& code : codes) backend.input()->key_arrived(code);
    backend.input_came();
    return true;
  }

  static EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void* self) {
    auto& backend = *static_cast<WebBackend*>(self);
    InputState* input = backend.input();
    if (input == nullptr) return false;
    std::lock_guard lock(backend.rt_->lock.frame_mutex);
    if (type == EMSCRIPTEN_EVENT_FOCUS) {
      input->focus_gained();
    } else {
      input->focus_lost();
    }
    backend.input_came();
    return false;
  }

 public:
  // Text the typing box took from an on-screen keyboard, one character a key as if typed.
  void take_text(const char* utf8) {
    InputState* in = input();
    if (in == nullptr) return;
    std::lock_guard lock(rt_->lock.frame_mutex);
    for (const char byte : fp::typed_keys(utf8, typed_keys())) {
      if (static_cast<unsigned char>(byte) < 0x20) continue;
      in->key_arrived(KeyCode(1, byte));
    }
    input_came();
  }

 private:
  bool started_ = false;
  Runtime* rt_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Presenter presenter_;
  std::vector<std::uint32_t> rgba_;  // the canvas's picture: R, G, B, 255 bytes a pixel
  bool rgba_fresh_ = true;           // holds nothing shown yet
  bool step_owed_ = false;           // a frame ran since the last step
  double last_step_ms_ = 0;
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
