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
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_keymap.h"
#include "platform/backends/sdl/sdl_surface.h"
#include "platform/backends/sdl/wake_pipe.h"
#include "platform/backends/sdl/window_icon.h"
#include "platform/backends/sdl/x11_connection.h"
#include "platform/input/input_state.h"
#include "platform/present/picture_layout.h"
#include "platform/present/presenter.h"
#include "platform/text/printable.h"
#include "platform/runtime.h"

namespace fp {
namespace {

constexpr std::chrono::milliseconds kPresentPeriod{10};
// At most this many events are taken from SDL's queue from one step to the next; the rest wait
// in SDL's queue for the next step: the input state's bound on one delivery.
constexpr std::size_t kMaxEventsPerStep = kMaxInputPerDelivery;
// On x11, at most this many input events reach SDL's pump in a step; the rest are held back
// (X11Connection).
constexpr std::size_t kMaxXEventsPerStep = kMaxEventsPerStep / 2;
// SDL's x11 driver finishes some work a while after the event that started it (a focus change
// takes effect 200 ms later), on a later pump: for this long after input, every step pumps.
constexpr std::chrono::milliseconds kPumpAfterInput{1000};
// How long start-up waits for a window manager to tell the size of the frame it puts around
// the window (openbox: a few milliseconds).
constexpr std::chrono::milliseconds kFrameWait{500};
// Input handed to the program between steps is shown by an extra step this long after, once
// the program's next frame (a 1 ms sleep and the drawing) has drawn its effect, instead of at
// the cadence's next beat up to a period later (or the one after, when the beat comes before
// the program has drawn it). The beats stay where they were, so an effect the extra step comes
// too early for is shown no later than before. Steps stay at least
// kShortestStepGap apart: a stream of input costs at most a few more steps a period.
constexpr std::chrono::microseconds kShowInputAfter{3500};
constexpr std::chrono::milliseconds kShortestStepGap{4};
// After this many steps in a row that found nothing to do, the thread rests
// (platform/present/rest_watch.h) until input comes or the program draws a change. Every kRestLook it
// looks itself, under the lock and without a step, in case the program drew and then held on
// without letting go of the lock again; after kLongestRest it steps once, and a quiet step
// rests again at once.
constexpr int kQuietStepsBeforeRest = 2;
constexpr std::chrono::milliseconds kRestLook{100};
constexpr std::chrono::milliseconds kLongestRest{1000};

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
    wake_.signal();  // a resting thread would otherwise wait for input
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
    recording_ = rt.recorder != nullptr;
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
      const bool shown = presenter_.step(rt, *this);
      if (refresh_window_) refresh_whole_window();
      quiet_steps_ = step_was_quiet(shown, released) ? quiet_steps_ + 1 : 0;
      if (quiet_steps_ >= kQuietStepsBeforeRest && nothing_waits() &&
          presenter_.start_rest(
              rt, [this] { wake_.signal(); }, kPresentPeriod)) {
        const X11Connection::Woken woken = rest(rt);
        extra = false;
        if (woken == X11Connection::Woken::input) {
          // Taken as between two steps: the input's step comes once it is drawn.
          quiet_steps_ = 0;
          next = Clock::now() + kPresentPeriod;
          extra = take_input_until(rt, next);
          continue;
        }
        // A change is presented now; after the longest rest a step looks once.
        if (woken == X11Connection::Woken::wake) quiet_steps_ = 0;
        next = Clock::now();
        continue;
      }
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

  // A step that found nothing to do: nothing shown, no input taken or pumped, and no recording
  // (which notes every step); nothing_waits() looks at the queues before a rest. Only on x11,
  // where input wakes the thread: under another driver it comes with a step's pump.
  bool step_was_quiet(bool shown, std::size_t released) const {
    return x11_.valid() && !touched_ && released == 0 && !shown && budget_ == kMaxEventsPerStep &&
           !refresh_window_ && show_input_at_ == Clock::time_point::max() && !recording_;
  }

  // Rests until input comes, the program wakes the thread at a change (or stop() does), a look
  // of its own finds a change, or kLongestRest has passed; then the rest is over.
  X11Connection::Woken rest(Runtime& rt) {
    const auto longest = Clock::now() + kLongestRest;
    X11Connection::Woken woken = X11Connection::Woken::deadline;
    for (;;) {
      const auto until = std::min(longest, Clock::now() + kRestLook);
      woken = x11_.wait(until, wake_.read_fd());
      if (woken != X11Connection::Woken::deadline || stopping_.load()) break;
      if (!presenter_.keep_resting(rt)) {
        woken = X11Connection::Woken::wake;  // a change the look found
        break;
      }
      if (until == longest) break;
    }
    presenter_.end_rest(rt);
    wake_.drain();
    return woken;
  }

  // No event waits in SDL's queue, in Xlib's or in the hold: a rest would leave it there.
  // Looking reads what the socket holds into Xlib's queue, where only a pump finds it: then
  // the connection counts as touched, so that the wait for the next step pumps first.
  bool nothing_waits() {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return false;
    if (x11_.events_pending() || x11_.held() > 0) {
      touched_ = true;
      return false;
    }
    return true;
  }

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
      const auto wake = std::min(next, show);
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
      failure_ = "cannot open a window on " + displays_named() + ": " + printable(SDL_GetError());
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
      // Resizable: maximised or resized, the picture letterboxes at the factor that fits.
      flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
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
    if (window_ != nullptr) set_window_icon(window_);
    if (window_ != nullptr && scaled_) {
      size_scaled_window(rt.width, rt.height, options);
      SDL_ShowWindow(window_);
    }
    if (window_ != nullptr && !options.fullscreen) fit_to_frame(rt.width, rt.height, options);
    if (window_ != nullptr && scaled_ && pixel_density() > 1) open_renderer();
    if (window_ == nullptr || drawing_surface() == nullptr) {
      failure_ = "cannot open a window on " + displays_named() + ": " + printable(SDL_GetError());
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
    // The largest factor shown when the window is resized or maximised, as in full screen.
    most_scale_ = options.scale > 1 ? options.scale : kMaxPictureScale;
    if (options.fullscreen) return;  // the display's size is the window's; the layout follows
    size_for_room(width, height, options, 0, 0);
    const std::int32_t density = pixel_density();  // no smaller than the picture at 1x
    SDL_SetWindowMinimumSize(window_, (width + density - 1) / density,
                             (height + density - 1) / density);
    // Placed for the 1x size, the larger window would reach past the display's edge.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }

  // The usable area of the display the window is on, in window coordinates; empty if unknown.
  SDL_Rect usable_area() const {
    SDL_Rect usable{0, 0, 0, 0};
    const int on = SDL_GetWindowDisplayIndex(window_);
    if (on < 0 || SDL_GetDisplayUsableBounds(on, &usable) != 0) usable = {0, 0, 0, 0};
    return usable;
  }

  // Sizes the scaled window for its factor: the given one, or with auto the largest whose
  // window and frame (frame_w x frame_h more) fit the usable area. Says whether the size
  // changed.
  bool size_for_room(std::int32_t width, std::int32_t height, const DisplayOptions& options,
                     int frame_w, int frame_h) {
    const std::int32_t density = pixel_density();
    std::int32_t scale = options.scale;
    if (scale < 1) {
      const SDL_Rect usable = usable_area();
      scale = std::max(fitting_scale(width, height, (usable.w - frame_w) * density,
                                     (usable.h - frame_h) * density),
                       1);
    }
    scale = std::clamp(scale, 1, kMaxPictureScale);
    // Rounded up: with an odd factor on a density of 2 a half point would be lost otherwise.
    const int w = (width * scale + density - 1) / density;
    const int h = (height * scale + density - 1) / density;
    int now_w = 0, now_h = 0;
    SDL_GetWindowSize(window_, &now_w, &now_h);
    if (now_w == w && now_h == h) return false;
    SDL_SetWindowSize(window_, w, h);
    return true;
  }

  // Once the window is shown a window manager's frame is known: a factor chosen with auto is
  // chosen again for the room the frame leaves, and the frame's top-left is kept on the usable
  // area, where the toolbar can be reached (a window larger than the screen would otherwise be
  // centred off its top-left). A scaled window is centred in the room when it fits.
  void fit_to_frame(std::int32_t width, std::int32_t height, const DisplayOptions& options) {
    if (!window_manager_running(window_)) return;  // no frame, and the window stays at (0, 0)
    int top = 0, left = 0, bottom = 0, right = 0;
    const auto deadline = Clock::now() + kFrameWait;
    // The frame's size comes in a property the manager sets after the window is mapped.
    do {
      SDL_PumpEvents();
      if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) break;
      if (top + left + bottom + right > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline);
    if (scaled_ && options.scale < 1 &&
        size_for_room(width, height, options, left + right, top + bottom))
      SDL_PumpEvents();
    const SDL_Rect usable = usable_area();
    if (usable.w <= 0 || usable.h <= 0) return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    int want_x = x, want_y = y;
    if (scaled_) {
      want_x = usable.x + left + std::max(0, (usable.w - left - right - w) / 2);
      want_y = usable.y + top + std::max(0, (usable.h - top - bottom - h) / 2);
    }
    want_x = std::max(want_x, usable.x + left);
    want_y = std::max(want_y, usable.y + top);
    if (want_x != x || want_y != y) SDL_SetWindowPosition(window_, want_x, want_y);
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

  // A high-density drawable (Wayland's buffer scale): SDL's window surface there is sized in
  // window coordinates, so a factor would count them rather than device pixels. The picture is
  // drawn instead into a surface of the drawable's own size and sent through a renderer's
  // texture of that size, so that N means N device pixels. Where the drawable equals the
  // window the window surface stays: it sends only the changed rows at a fraction of the cost.
  void open_renderer() {
    // Without waiting for the display's frame: a compositor that shows no frame of a hidden
    // or minimised window would otherwise hold the presentation thread, and the input with it.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) SDL_RenderSetVSync(renderer_, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int out_w = 0, out_h = 0;
    if (renderer_ != nullptr && SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) == 0 &&
        out_w > w)
      return;
    // A renderer that draws in window coordinates too (the software one) gains nothing.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  void close_renderer() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    staging_ = nullptr;
    renderer_ = nullptr;
  }

  // Where the picture is drawn: the window surface, or with a renderer the surface of the
  // drawable's size whose changed rows go into its texture. A new one after a size change.
  SDL_Surface* drawing_surface() {
    if (renderer_ == nullptr) return SDL_GetWindowSurface(window_);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    if (staging_ != nullptr && staging_->w == w && staging_->h == h) return staging_;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    // XRGB8888 on both sides: the texture takes the rows without converting them.
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (staging_ != nullptr && texture_ != nullptr) return staging_;
    close_renderer();
    return nullptr;
  }

  // Sends the rectangles of the drawing surface to the display.
  void send_rects(SDL_Surface& surface) {
    if (renderer_ == nullptr) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
      return;
    }
    const auto* pixels = static_cast<const std::uint8_t*>(surface.pixels);
    for (const SDL_Rect& r : rects_)
      SDL_UpdateTexture(texture_, &r, pixels + std::ptrdiff_t{r.y} * surface.pitch + r.x * 4,
                        surface.pitch);
    // A presented back buffer keeps nothing: the whole texture goes into every frame.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void close_window() {
    close_renderer();
    x11_ = X11Connection();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  // Hands out the window surface's rows when the step can convert straight into them.
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    SDL_Surface* surface = drawing_surface();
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
    SDL_Surface* surface = drawing_surface();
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
      send_rects(*surface);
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
  std::size_t room() const { return budget_; }

  // Called with the frame lock held, so that what the program queues while it holds the lock
  // arrives together: SDL's waiting events, no more than the step's budget allows, reported in
  // order to the input state.
  void deliver_input(Runtime& rt) override {
    const std::size_t wanted = std::min(room(), pending_.size());
    const int got = wanted == 0 ? 0
                                : SDL_PeepEvents(pending_.data(), static_cast<int>(wanted),
                                                 SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    const std::size_t taken = got > 0 ? static_cast<std::size_t>(got) : 0;
    budget_ -= taken;
    if (taken > 0) last_input_ = Clock::now();
    for (std::size_t i = 0; i < taken; ++i) handle_event(rt, pending_[i]);
    const bool grabbed = SDL_GetWindowGrab(window_) == SDL_TRUE;
    if (grabbed != grabbed_) {
      grabbed_ = grabbed;
      rt.input.grab_changed(grabbed);
    }
  }

  // The pointer at (x, y) in SDL's window coordinates, reported in screen pixels; on the
  // borders around a scaled picture it lies off the screen.
  void report_position(Runtime& rt, std::int32_t x, std::int32_t y) {
    const std::optional<ScreenPoint> at = screen_point(layout_, rt.width, rt.height, x, y);
    if (at) {
      rt.input.pointer_moved(at->x, at->y);
    } else {
      rt.input.pointer_moved(-1, -1);
    }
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
        rt.input.key_arrived(code);
        drop_next_text_ = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        break;
      }
      case SDL_TEXTINPUT:
        if (drop_text) break;
        for (const char byte : text_to_cp437(event.text.text))
          rt.input.key_arrived(KeyCode(1, byte));
        break;
      case SDL_MOUSEMOTION:
        report_position(rt, event.motion.x, event.motion.y);
        rt.input.buttons_are(mouse_button_bits(event.motion.state));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        report_position(rt, event.button.x, event.button.y);
        const std::int32_t bit = mouse_button_bits(SDL_BUTTON(event.button.button));
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          rt.input.button_down(bit);
        } else {
          rt.input.button_up(bit);
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        rt.input.wheel_moved(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                             : event.wheel.y);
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
        rt.input.pointer_entered();
        break;
      case SDL_WINDOWEVENT_LEAVE:
        rt.input.pointer_left();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        rt.input.focus_gained();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        rt.input.focus_lost();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        refresh_window_ = true;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        rt.input.close_button();
        break;
      default:
        break;
    }
  }

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  WakePipe wake_;  // ends a rest: the program drew a change, or stop()

  // Everything below belongs to the presentation thread.
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn into
  // Only on a high-density drawable: the renderer, its texture and the surface behind it.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  Presenter presenter_;
  bool scaled_ = false;          // a factor or full screen was asked for
  std::int32_t most_scale_ = 1;  // the factor asked for, or the largest allowed
  PictureLayout layout_;         // where the picture lies in the surface
  bool whole_window_ = false;    // the next update sends the borders too
  std::vector<SDL_Rect> rects_;
  bool refresh_window_ = false;
  bool grabbed_ = false;  // as last reported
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
  int quiet_steps_ = 0;                     // steps in a row that found nothing to do
  bool recording_ = false;                  // --record notes every step: no rest
  // Room for what one delivery takes from SDL's queue.
  std::vector<SDL_Event> pending_ = std::vector<SDL_Event>(kMaxEventsPerStep);
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)  // gcc's way of saying it
#define FONTPICK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang's
#define FONTPICK_LEAK_CHECKED 1
#endif
#endif
#if defined(FONTPICK_LEAK_CHECKED)
// Under LeakSanitizer, in every program with a window: SDL 2.26 opens a D-Bus connection for
// its input-method support and never shuts libdbus down. What libdbus keeps until exit is not
// ours, and only leaks whose stack passes through that library are let through.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
// Without the table of suppressions used, which would otherwise end every window run's stderr.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

std::unique_ptr<Backend> make_sdl_backend() {
  return std::make_unique<SdlBackend>();
}

bool sdl_has_display() {
  return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

}  // namespace fp
