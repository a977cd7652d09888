// The window back-end: an SDL2 window driven entirely from one presentation thread. That
// thread makes every SDL call; the program's thread only draws into the runtime's screen.
// Here: the thread's loop of steps, rests and input taken between steps. Opening the window
// (window_opening, window_placement), drawing into it (window_picture) and turning its events
// into input (event_intake) have files of their own.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/backends/sdl/event_intake.h"
#include "platform/backends/sdl/step_cadence.h"
#include "platform/backends/sdl/wake_pipe.h"
#include "platform/backends/sdl/wayland_connection.h"
#include "platform/backends/sdl/window_opening.h"
#include "platform/backends/sdl/window_picture.h"
#include "platform/backends/sdl/window_placement.h"
#include "platform/backends/sdl/x11_connection.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "platform/text/printable.h"

namespace fp {
namespace {

constexpr std::chrono::milliseconds kPresentPeriod{10};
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
// After this many steps in a row that found nothing to do, the thread rests
// (platform/present/rest_watch.h) until input comes or the program draws a change. Every
// kRestLook it looks itself, under the lock and without a step, in case the program drew and
// then held on without letting go of the lock again; after kLongestRest it steps once, and a
// quiet step rests again at once. While the program's frames rest (platform/present/frame_rest.h)
// nothing draws: the thread neither looks nor steps until input comes or their rest ends, which
// wakes it.
constexpr int kQuietStepsBeforeRest = 2;
constexpr std::chrono::milliseconds kRestLook{100};
constexpr std::chrono::milliseconds kLongestRest{1000};
// A far deadline rather than none, while the program's frames rest.
constexpr std::chrono::hours kFramesRestLook{24};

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

  // The clock is the steady one: the program's thread rests on the runtime's own signal,
  // which each delivery of input (from this back-end's thread) gives.
  void rest_frames(Runtime& rt) override { rest_in_real_time(rt); }

  double now_seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  using Clock = std::chrono::steady_clock;

  // The presentation thread: opens the window, tells start() whether it could, runs the
  // steps until stop(), closes the window.
  void run(Runtime& rt, std::promise<bool>& started) {
    const bool ok = open_window(rt);
    if (!ok) SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread ends here
    started.set_value(ok);      // start() may return now: touch neither promise nor result again
    if (!ok) return;
    x11_ = X11Connection(picture_.window());
    wayland_ = WaylandConnection(picture_.window());
    recording_ = rt.input.recorder != nullptr;
    last_input_ = Clock::now();
    run_steps(rt);
    close_window();
    SDL_TLSCleanup();
  }

  // Presents every kPresentPeriod on a fixed cadence. Between two steps, on the x11 driver,
  // the thread sleeps on the X connection and hands each input to the program as it arrives,
  // so that the program has drawn its effect by the next step: an input is shown within one
  // period instead of waiting for a step, then being drawn, then waiting for the next one.
  // Under any other driver the input waits for the step, as the step's event pump brings it.
  // After a step the thread either rests (quiet steps, nothing waiting) or waits for the next
  // step, taking input meanwhile.
  void run_steps(Runtime& rt) {
    StepCadence cadence{Clock::now()};
    while (!stopping_.load()) {
      const bool quiet = step(rt);
      if (quiet && nothing_waits() &&
          presenter_.start_rest(
              rt, [this] { wake_.signal(); }, kPresentPeriod)) {
        switch (rest(rt)) {
          case X11Connection::Woken::input:
            if (!x11_.valid()) {
              // On Wayland the step's pump takes it, now. What brings no event (a buffer's
              // release) leaves the steps quiet: the thread rests again after that step.
              cadence.restart(Clock::now());
              continue;
            }
            // Taken as between two steps: the input's step comes once it is drawn.
            quiet_steps_ = 0;
            cadence.restart(Clock::now() + kPresentPeriod);
            break;
          case X11Connection::Woken::wake:
            // A change is presented now.
            quiet_steps_ = 0;
            cadence.restart(Clock::now());
            continue;
          case X11Connection::Woken::deadline:
            // After the longest rest a step looks once.
            cadence.restart(Clock::now());
            continue;
        }
      } else {
        cadence.after_step(Clock::now(), kPresentPeriod);
      }
      cadence.extra = take_input_until(rt, cadence.next);
    }
  }

  // One step: SDL's pump (on x11 only when the connection has something for it), the
  // presentation and its delivery of input, the whole window again after an expose. true:
  // kQuietStepsBeforeRest steps in a row found nothing to do.
  bool step(Runtime& rt) {
    events_.start_step();
    // While SDL's queue still holds a step's worth, no more X events go in: it would fill
    // up (it holds 65535) and drop the newest, the latest pointer position among them.
    const bool sdl_has_room = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT,
                                             SDL_LASTEVENT) < static_cast<int>(kMaxEventsPerStep);
    const std::size_t released = x11_.start_step(sdl_has_room ? kMaxXEventsPerStep : 0);
    // SDL's pump runs outside the frame lock: however long it takes, the program goes on
    // drawing and reading its input. On x11 and Wayland a quiet connection needs no pump.
    const bool news = x11_.valid() ? released > 0 : !wayland_.valid() || wayland_.news();
    touched_ = news || Clock::now() - last_input_ < kPumpAfterInput;
    if (touched_) {
      SDL_PumpEvents();
      // A window manager's late answer to a size request, a new screen size.
      placement_.follow_display();
    }
    if (released > 0) last_input_ = Clock::now();
    last_step_ = Clock::now();
    // Rows that waited for a buffer's release (Wayland), which the pump or the look at the
    // socket read.
    const bool flushed = picture_.flush();
    const bool shown = presenter_.step(rt, *this) || flushed;
    if (events_.take_refresh()) refresh_whole_window();
    quiet_steps_ = step_was_quiet(shown, released) ? quiet_steps_ + 1 : 0;
    return quiet_steps_ >= kQuietStepsBeforeRest;
  }

  // A step that found nothing to do: nothing shown, no input taken or pumped (on Wayland a pump
  // that brought no event, a buffer's release, counts as none), and no recording (which notes
  // every step); nothing_waits() looks at the queues before a rest. Only on x11 and Wayland,
  // where input wakes the thread: under another driver it comes with a step's pump.
  bool step_was_quiet(bool shown, std::size_t released) const {
    const bool connection_quiet =
        x11_.valid() ? !touched_ && released == 0
                     : wayland_.valid() && Clock::now() - last_input_ >= kPumpAfterInput;
    return connection_quiet && !shown && !events_.took_any() &&
           show_input_at_ == Clock::time_point::max() && !recording_;
  }

  // Rests until input comes, the program wakes the thread at a change (or stop() does), a look
  // of its own finds a change, or kLongestRest has passed; then the rest is over.
  X11Connection::Woken rest(Runtime& rt) {
    const auto longest = Clock::now() + kLongestRest;
    X11Connection::Woken woken = X11Connection::Woken::deadline;
    for (;;) {
      bool frames_rest = false;
      {
        std::lock_guard lock(rt.lock.frame_mutex);
        frames_rest = rt.frame_rest.resting;
      }
      const auto until = frames_rest ? Clock::now() + kFramesRestLook
                                     : std::min(longest, Clock::now() + kRestLook);
      woken =
          x11_.valid() ? x11_.wait(until, wake_.read_fd()) : wayland_.wait(until, wake_.read_fd());
      if (woken != X11Connection::Woken::deadline || stopping_.load()) break;
      if (!presenter_.keep_resting(rt)) {
        woken = X11Connection::Woken::wake;  // a change the look found
        break;
      }
      if (!frames_rest && until == longest) break;
    }
    presenter_.end_rest(rt);
    wake_.drain();
    return woken;
  }

  // No event waits in SDL's queue, in Xlib's or in the hold, nor on Wayland's client side (nor
  // a key is held there, whose repeats come from the pump), nor rows for a buffer's release: a
  // rest would leave it there.
  // Looking reads what the socket holds into Xlib's queue, where only a pump finds it: then
  // the connection counts as touched, so that the wait for the next step pumps first.
  bool nothing_waits() {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || wayland_.news() ||
        picture_.owes())
      return false;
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
    while (!stopping_.load() && x11_.valid() && events_.room() > 0 && x11_.allowance() > 0) {
      // A call that waits for the server's reply (an image update's sync, a round trip of the
      // pump's) may read events on the way: they then wait on the client side, where the
      // descriptor cannot tell of them.
      const bool waiting =
          (events_.room() > 0 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) ||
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
        std::lock_guard lock(rt.lock.frame_mutex);
        deliver_recorded_input(rt, *this);
      }
      const auto wanted = std::max(Clock::now() + kShowInputAfter, last_step_ + kShortestStepGap);
      if (wanted < show) show = wanted;
    }
    // Held events left over once the step's allowance is spent (a flood): the next step comes
    // as soon as steps may, not at the beat, so that the hold passes its events on at the rate
    // of the extra steps rather than a period's allowance at a time.
    if (x11_.held() > 0 && x11_.allowance() == 0) {
      const auto soonest = last_step_ + kShortestStepGap;
      if (soonest < next && soonest < show) show = soonest;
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
    if (!start_video(failure_)) return false;
    const CreatedWindow created = create_window(rt.screen.width, rt.screen.height, rt.display);
    if (created.window == nullptr ||
        !picture_.open(created.window, created.scaled, created.most_scale)) {
      failure_ = "cannot open a window on " + displays_named() + ": " + printable(SDL_GetError());
      close_window();
      return false;
    }
    placement_ = created.placement;
    SDL_StartTextInput();
    return true;
  }

  void close_window() {
    x11_ = X11Connection();
    wayland_ = WaylandConnection();
    picture_.close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    return picture_.direct_rows(presenter_, width, height);
  }

  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    if (picture_.show_rows(presenter_, rgb, changed)) touched_ = true;
  }

  // After an expose or a size change: show the whole presented frame again.
  void refresh_whole_window() {
    picture_.forget_surface();
    presenter_.show_again(*this);
  }

  // Called with the frame lock held, so that what the program queues while it holds the lock
  // arrives together.
  void deliver_input(Runtime& rt) override {
    if (picture_.take_layout_moved())
      events_.report_pointer_again(rt, picture_.window(), picture_.layout());
    if (events_.deliver(rt, picture_.window(), picture_.layout()) > 0) last_input_ = Clock::now();
  }

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  WakePipe wake_;        // ends a rest: the program drew a change, or stop()
  std::string failure_;  // why open_window failed

  // Everything below belongs to the presentation thread.
  Presenter presenter_;
  WindowPicture picture_;
  WindowPlacement placement_;
  EventIntake events_;
  X11Connection x11_;
  WaylandConnection wayland_;
  // The step's state, beside the cadence (run_steps) and the budget (events_):
  bool touched_ = false;  // SDL talked to the X server since the client side was last looked at
  Clock::time_point last_input_;  // when input last arrived: SDL's pump runs for a while after
  Clock::time_point last_step_;   // when the last step began
  // When an extra step is to show input delivered between steps; max(): none is due. Kept
  // across a beat that came too soon after the input.
  Clock::time_point show_input_at_ = Clock::time_point::max();
  int quiet_steps_ = 0;     // steps in a row that found nothing to do
  bool recording_ = false;  // --record notes every step: no rest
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
