// The window back-end: an SDL2 window driven entirely from one presentation thread. That
// thread makes every SDL call; the program's thread only draws into the runtime's screen.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_keymap.h"
#include "platform/backends/sdl/sdl_surface.h"
#include "platform/backends/sdl/x11_connection.h"
#include "platform/picture_layout.h"
#include "platform/presenter.h"
#include "platform/runtime.h"

namespace fp {
namespace {

constexpr std::chrono::milliseconds kPresentPeriod{10};
// At most this many events are taken from SDL's queue from one step to the next; the rest wait
// for the next step. Far more than a person can make (a 1000 Hz mouse gives 10 a step), and it
// bounds how long a flood of input holds the frame lock, so the program always gets it back.
constexpr std::size_t kMaxEventsPerStep = 1024;
// On x11, at most this many input events reach SDL's pump in a step; the rest are held back
// (X11Connection).
constexpr std::size_t kMaxXEventsPerStep = kMaxEventsPerStep / 2;
// SDL's x11 driver finishes some work a while after the event that started it (a focus change
// takes effect 200 ms later), on a later pump: for this long after input, every step pumps.
constexpr std::chrono::milliseconds kPumpAfterInput{1000};
// Input handed to the program between steps is shown by an extra step this long after, once
// the program's next frame (a 1 ms sleep and the drawing) has drawn its effect, instead of at
// the cadence's next beat up to a period later (or the one after, when the beat comes before
// the program has drawn it). The beats stay where they were, so an effect the extra step comes
// too early for is shown no later than before. Steps stay at least
// kShortestStepGap apart: a stream of input costs at most a few more steps a period.
constexpr std::chrono::microseconds kShowInputAfter{3500};
constexpr std::chrono::milliseconds kShortestStepGap{4};

void discard_log(void*, int, SDL_LogPriority, const char*) {}

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// What the environment names to open a window on, for a message: "DISPLAY=:1",
// "SDL_VIDEODRIVER=x11, DISPLAY unset", ... Only printable ASCII of each value is shown.
std::string displays_named() {
  std::string named;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const bool set = env_set(name);
    if (!set && std::string_view(name) != "DISPLAY") continue;  // DISPLAY is always told
    if (!named.empty()) named += ", ";
    named += name;
    if (!set) {
      named += " unset";
      continue;
    }
    named += '=';
    for (const char c : std::string_view(std::getenv(name)))
      named += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return named;
}

// The running executable's file name without directory and extension, so a renamed binary
// shows its new name.
std::string executable_title() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return program_invocation_short_name;
  constexpr std::string_view kDeleted = " (deleted)";  // the binary was replaced while running
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return std::filesystem::path(path).stem().string();
}

class SdlBackend final : public Backend, private PresentTarget {
 public:
  ~SdlBackend() override { stop(); }

  bool start(Runtime& rt) override {
    if (thread_.joinable()) return true;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    stopping_.store(false);
    thread_ = std::thread([this, &rt, &started] { run(rt, started); });
    const bool ok = result.get();
    if (!ok) thread_.join();
    return ok;
  }

  std::string failure() const override { return failure_; }

  void stop() override {
    if (!thread_.joinable()) return;
    stopping_.store(true);
    thread_.join();
  }

  void sleep_ms(std::int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  double now_seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Presents every kPresentPeriod on a fixed cadence. Between two steps, on the x11 driver,
  // the thread sleeps on the X connection and hands each input to the program as it arrives,
  // so that the program has drawn its effect by the next step: an input is shown within one
  // period instead of waiting for a step, then being drawn, then waiting for the next one.
  // Under any other driver the input waits for the step, as the step's event pump brings it.
  void run(Runtime& rt, std::promise<bool>& started) {
    const bool ok = open_window(rt);
    if (!ok) SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread ends here
    started.set_value(ok);      // start() may return now: touch neither promise nor result again
    if (!ok) return;
    x11_ = X11Connection(window_);
    last_input_ = Clock::now();
    auto next = Clock::now();
    bool extra = false;  // the coming step is one between the cadence's beats
    while (!stopping_.load()) {
      budget_ = kMaxEventsPerStep;
      // While SDL's queue still holds a step's worth, no more X events go in: it would fill
      // up (it holds 65535) and drop the newest, the latest pointer position among them.
      const bool sdl_has_room = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT,
                                               SDL_LASTEVENT) < static_cast<int>(kMaxEventsPerStep);
      const std::size_t released = x11_.start_step(sdl_has_room ? kMaxXEventsPerStep : 0);
      // SDL's pump runs outside the frame lock: however long it takes, the program goes on
      // drawing and reading its input. On x11 a quiet connection needs no pump.
      touched_ = !x11_.valid() || released > 0 || Clock::now() - last_input_ < kPumpAfterInput;
      if (touched_) SDL_PumpEvents();
      if (released > 0) last_input_ = Clock::now();
      last_step_ = Clock::now();
      presenter_.step(rt, *this);
      if (refresh_window_) refresh_whole_window();
      if (!extra) {
        next += kPresentPeriod;
        const auto after = Clock::now();
        if (next < after) next = after;  // after a long wait for the lock, don't try to catch up
      }
      extra = take_input_until(rt, next);
    }
    close_window();
    SDL_TLSCleanup();
  }

  // Until the next step is due: input as it arrives, while the step's allowances last.
  // Until the next step is due: input as it arrives, while the step's allowances last. true:
  // returned early, for an extra step that shows the input delivered here.
  bool take_input_until(Runtime& rt, Clock::time_point next) {
    auto& show = show_input_at_;
    while (!stopping_.load() && x11_.valid() && budget_ > 0 && x11_.allowance() > 0) {
      // A call that waits for the server's reply (an image update's sync, a round trip of the
      // pump's) may read events on the way: they then wait on the client side, where the
      // descriptor cannot tell of them.
      const bool waiting =
          (room() > 0 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) ||
          x11_.held() > 0 || (touched_ && x11_.events_pending());
      touched_ = false;
      // A release held back for its press to be seen is handed on when its wait ends, not at
      // the next step: input behind it would otherwise wait for that step too.
      const bool holding = pending_begin_ < pending_end_;
      const auto release_due = holding ? last_press_ + kPresentPeriod : Clock::time_point::max();
      const auto wake = std::min({next, show, release_due});
      if (!waiting && !x11_.wait_readable(wake)) {
        if (wake == next) break;
        if (wake == show) {
          show = Clock::time_point::max();
          return true;
        }
      } else {
        x11_.release_held();
        SDL_PumpEvents();
        touched_ = true;
        last_input_ = Clock::now();
      }
      {
        std::lock_guard lock(rt.frame_mutex);
        deliver_recorded_input(rt, *this);
      }
      const auto wanted = std::max(Clock::now() + kShowInputAfter, last_step_ + kShortestStepGap);
      if (wanted < show) show = wanted;
    }
    if (show < next) {
      std::this_thread::sleep_until(show);
      show = Clock::time_point::max();
      return true;
    }
    std::this_thread::sleep_until(next);
    return false;
  }

  bool open_window(Runtime& rt) {
    const bool driver_chosen = env_set("SDL_VIDEODRIVER");
    if (!driver_chosen) {
      // Only the systems that have a display: SDL would otherwise fall back to an invisible
      // window that gets no input, and its Wayland attempt prints on stderr while failing.
      std::string drivers;
      if (env_set("DISPLAY")) drivers = "x11";
      // Wayland finds its socket in XDG_RUNTIME_DIR unless given a full path.
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      if (env_set("WAYLAND_DISPLAY") && (wayland[0] == '/' || env_set("XDG_RUNTIME_DIR")))
        drivers += drivers.empty() ? "wayland" : ",wayland";
      if (drivers.empty()) {
        failure_ = "no display to open a window on (" + displays_named() + ")";
        return false;
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_LogSetOutputFunction(discard_log, nullptr);
    // The program's own Ctrl+C and SIGTERM must still end it: SDL would turn them into a quit
    // event, which this program ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    end_process_when_display_lost();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      failure_ = "cannot open a window on " + displays_named() + ": " + SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    // On X11 the window surface is otherwise an OpenGL texture: about a millisecond per
    // update on a software OpenGL, several times what the plain X11 image costs.
    if (name == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const std::string title = executable_title();
    // Without a factor or full screen the window is created exactly as it always was.
    const DisplayOptions options = rt.display;
    scaled_ = options.scale != 1 || options.fullscreen;
    std::uint32_t flags = 0;
    if (scaled_) {
      // Hidden until it has its final size; a high-density drawable so that a factor counts
      // the display's own pixels.
      flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
      if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Rect place{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, rt.width, rt.height};
    if (options.fullscreen) {
      // Also borderless over the whole first display: where no window manager takes the
      // full-screen request (a bare X server) the window still covers the display.
      flags |= SDL_WINDOW_BORDERLESS;
      if (SDL_GetDisplayBounds(0, &place) != 0)
        place = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, rt.width, rt.height};
    }
    window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (window_ != nullptr && scaled_) {
      size_scaled_window(rt.width, rt.height, options);
      SDL_ShowWindow(window_);
    }
    if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
      failure_ = "cannot open a window on " + displays_named() + ": " + SDL_GetError();
      close_window();
      return false;
    }
    SDL_StartTextInput();
    return true;
  }

  // Window pixels per unit of SDL's window coordinates: above 1 where the desktop scales
  // windows for a high-density display and SDL hands out the finer drawable (Wayland's buffer
  // scale, a Retina backing store). X11 counts in device pixels: 1 there.
  std::int32_t pixel_density() const {
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
    if (points_w <= 0 || pixels_w <= points_w) return 1;
    return std::clamp((pixels_w + points_w / 2) / points_w, 1, kMaxPictureScale);
  }

  // Picks the factor and, for a window, its size. Full screen: at most the given factor (any,
  // when none or auto was given), the largest that fits the display. A window: the given factor,
  // or with auto the largest whose window fits the usable area of the display it opens on
  // (the desktop's panels left out). That area comes in window coordinates; times the pixel
  // density it is in the pixels a factor counts. X11's Xft.dpi resource is deliberately not
  // read: it asks toolkits to draw larger, but X11 coordinates are already device pixels, so
  // the factor that fits them is the largest the screen can show whatever the resource says.
  void size_scaled_window(std::int32_t width, std::int32_t height, const DisplayOptions& options) {
    const std::int32_t density = pixel_density();
    if (options.fullscreen) {
      most_scale_ = options.scale > 1 ? options.scale : kMaxPictureScale;
      return;  // the display's size is the window's; the layout follows the surface
    }
    std::int32_t scale = options.scale;
    if (scale < 1) {
      SDL_Rect usable{0, 0, 0, 0};
      const int opened_on = SDL_GetWindowDisplayIndex(window_);
      if (opened_on < 0 || SDL_GetDisplayUsableBounds(opened_on, &usable) != 0)
        usable = {0, 0, 0, 0};
      scale = std::max(fitting_scale(width, height, usable.w * density, usable.h * density), 1);
    }
    most_scale_ = std::clamp(scale, 1, kMaxPictureScale);
    // Rounded up: with an odd factor on a density of 2 a half point would be lost otherwise.
    SDL_SetWindowSize(window_, (width * most_scale_ + density - 1) / density,
                      (height * most_scale_ + density - 1) / density);
    // Placed for the 1x size, the larger window would reach past the display's edge.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }

  // Places the picture in a (new) window surface. The plain window keeps the picture at the
  // top-left at factor 1; a scaled one centres it at its factor, smaller only when the surface
  // is too small for that, and paints the borders black.
  void lay_out(SDL_Surface& surface) {
    if (!scaled_) return;
    const std::int32_t fit =
        fitting_scale(presenter_.width(), presenter_.height(), surface.w, surface.h);
    const std::int32_t scale = std::clamp(fit, 1, most_scale_);
    layout_ = centred_layout(presenter_.width(), presenter_.height(), scale, surface.w, surface.h);
    // The pointer comes in window coordinates; the surface's own width says how many of its
    // pixels one of them spans (should a driver's surface not be the high-density drawable).
    int points_w = 0, points_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    layout_.density =
        points_w > 0 ? std::clamp((surface.w + points_w / 2) / points_w, 1, kMaxPictureScale) : 1;
    if (std::int64_t{presenter_.width()} * scale < surface.w ||
        std::int64_t{presenter_.height()} * scale < surface.h) {
      clear_surface(surface);
      whole_window_ = true;
    }
  }

  void close_window() {
    x11_ = X11Connection();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  // Hands out the window surface's rows when the step can convert straight into them.
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return {};
    if (surface != surface_) lay_out(*surface);
    DirectRows rows = surface_rows(*surface, width, height, layout_);
    if (rows.base != nullptr && surface != surface_) {
      surface_ = surface;  // a new surface holds nothing yet
      rows.fresh = true;
    }
    return rows;
  }

  // Copies the changed rows into the window surface (unless the step converted into it) and
  // sends only those rows to the display.
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (rgb == nullptr) {
      span_rects(changed, presenter_.width(), rects_, layout_);
    } else {
      const RowSpan all{0, presenter_.height() - 1};
      if (surface != surface_) {
        lay_out(*surface);
        surface_ = surface;  // a new surface holds nothing yet
        changed = std::span<const RowSpan>(&all, 1);
      }
      if (!copy_rows_to_surface(*surface, rgb, presenter_.width(), presenter_.height(), changed,
                                rects_, layout_))
        return;
    }
    if (whole_window_) {
      whole_window_ = false;  // the borders were painted as well
      rects_.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
      touched_ = true;
    }
  }

  // After an expose or a size change: show the whole presented frame again.
  void refresh_whole_window() {
    refresh_window_ = false;
    surface_ = nullptr;  // forces a full copy, whichever surface the window has now
    presenter_.show_again(*this);
  }

  // How many more events this step may take from SDL's queue.
  std::size_t room() const {
    return std::min(budget_, pending_.size() - (pending_end_ - pending_begin_));
  }

  // Moves queued events into pending_, no more than the step's budget allows, and says how
  // many. Under the frame lock, so that what the program queues while it holds the lock
  // arrives together.
  std::size_t fetch_events() {
    if (pending_begin_ == pending_end_) {
      pending_begin_ = pending_end_ = 0;
    } else if (pending_begin_ > 0) {  // a held release: what waits moves to the front
      std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(pending_begin_),
                pending_.begin() + static_cast<std::ptrdiff_t>(pending_end_), pending_.begin());
      pending_end_ -= pending_begin_;
      pending_begin_ = 0;
    }
    const std::size_t wanted = room();
    if (wanted == 0) return 0;
    const int got = SDL_PeepEvents(pending_.data() + pending_end_, static_cast<int>(wanted),
                                   SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    const std::size_t taken = got > 0 ? static_cast<std::size_t>(got) : 0;
    pending_end_ += taken;
    budget_ -= taken;
    return taken;
  }

  // Called with the frame lock held: the waiting events, in order, then the mouse reading.
  void deliver_input(Runtime& rt) override {
    const auto now = Clock::now();
    if (fetch_events() > 0) last_input_ = now;
    // The program reads button levels, about every millisecond: a release that follows its
    // press by less than a period waits, with everything behind it, so the press is seen.
    if (now - last_press_ >= kPresentPeriod) pressed_lately_ = 0;
    while (pending_begin_ < pending_end_) {
      const SDL_Event& event = pending_[pending_begin_];
      if (event.type == SDL_MOUSEBUTTONUP && (pressed_lately_ & SDL_BUTTON(event.button.button)))
        break;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        pressed_lately_ |= SDL_BUTTON(event.button.button);
        last_press_ = now;
      }
      handle_event(rt, event);
      ++pending_begin_;
    }
    pointer_.grabbed = SDL_GetWindowGrab(window_) == SDL_TRUE;
    rt.mouse = mouse_reading(pointer_, rt.width, rt.height, layout_);
  }

  void handle_event(Runtime& rt, const SDL_Event& event) {
    // SDL queues a key's text right behind its key press. With Ctrl or Alt held a key that
    // gives its own code may type as well (Alt+Q types "q" on X11): that text is dropped,
    // any other text (an input method's, say) is kept.
    const bool drop_text = drop_next_text_;
    drop_next_text_ = false;
    switch (event.type) {
      case SDL_KEYDOWN: {
        const KeyCode code = key_press_code(event.key.keysym);
        if (code.empty()) break;
        rt.keys.push(code);
        drop_next_text_ = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        break;
      }
      case SDL_TEXTINPUT:
        if (drop_text) break;
        for (const char byte : text_to_cp437(event.text.text)) rt.keys.push(KeyCode(1, byte));
        break;
      case SDL_MOUSEMOTION:
        pointer_.x = event.motion.x;
        pointer_.y = event.motion.y;
        pointer_.sdl_buttons = event.motion.state;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        pointer_.x = event.button.x;
        pointer_.y = event.button.y;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          pointer_.sdl_buttons |= SDL_BUTTON(event.button.button);
        } else {
          pointer_.sdl_buttons &= ~SDL_BUTTON(event.button.button);
        }
        break;
      case SDL_MOUSEWHEEL:
        pointer_.wheel +=
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
      case SDL_WINDOWEVENT:
        handle_window_event(rt, event.window.event);
        break;
      default:
        break;  // SDL_QUIT among them: only Esc ends this program
    }
  }

  void handle_window_event(Runtime& rt, std::uint8_t what) {
    switch (what) {
      case SDL_WINDOWEVENT_ENTER:
        pointer_.entered = true;
        break;
      case SDL_WINDOWEVENT_LEAVE:
        pointer_.entered = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        pointer_.focused = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        pointer_.focused = false;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        refresh_window_ = true;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        rt.keys.push(KeyCode{kExtendedKey, kCloseButtonCode});
        break;
      default:
        break;
    }
  }

  std::thread thread_;
  std::atomic<bool> stopping_{false};

  // Everything below belongs to the presentation thread.
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn into
  Presenter presenter_;
  bool scaled_ = false;          // a factor or full screen was asked for
  std::int32_t most_scale_ = 1;  // the factor asked for, or the largest allowed
  PictureLayout layout_;         // where the picture lies in the surface
  bool whole_window_ = false;    // the next update sends the borders too
  std::vector<SDL_Rect> rects_;
  bool refresh_window_ = false;
  PointerFacts pointer_;
  bool drop_next_text_ = false;
  std::string failure_;  // why open_window failed
  X11Connection x11_;
  bool touched_ = false;  // SDL talked to the X server since the client side was last looked at
  Clock::time_point last_input_;  // when input last arrived
  Clock::time_point last_step_;   // when the last step began
  // When an extra step is to show input delivered between steps; max(): none is due. Kept
  // across a beat that came too soon after the input.
  Clock::time_point show_input_at_ = Clock::time_point::max();
  std::size_t budget_ = kMaxEventsPerStep;  // events this step may still take from SDL
  // Taken from SDL's queue, not yet handled: pending_begin_ .. pending_end_.
  std::vector<SDL_Event> pending_ = std::vector<SDL_Event>(kMaxEventsPerStep);
  std::size_t pending_begin_ = 0;
  std::size_t pending_end_ = 0;
  std::uint32_t pressed_lately_ = 0;  // SDL button mask pressed less than a period ago
  Clock::time_point last_press_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
  return std::make_unique<SdlBackend>();
}

bool sdl_has_display() {
  return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

}  // namespace fp
