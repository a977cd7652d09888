// Input latency probe: the time from an XTEST input event to the first image of the window,
// read back from the X server, that shows the input's effect.
//
//   fontpick_input_latency WINDOW_ID KIND TRIALS [SEED]
//
// KIND is one of
//   hover  the pointer moves from the work area onto the first toolbar button: pixel (1, 1)
//          turns cyan;
//   click  the left button goes down on that button: the dialog's frame appears, pixel
//          (19, 59) turns grey (then release, Esc, and the main screen again);
//   type   with the dialog open, "w" is typed into the empty text field: its first glyph cell
//          shows white pixels right of where the cursor stands (then BackSpace);
//   close  with the dialog open, Esc closes it: the dialog's frame is gone, pixel (19, 59)
//          turns black (then a 40 ms click on the first button opens it again).
// Each trial waits a random 0-20 ms first, so that the input falls anywhere in the window's
// presentation period. One line per trial on stdout: "KIND MS SEEN", SEEN the steady clock's
// reading (ns) when the effect was seen, or "KIND timeout".
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "x_window.h"

namespace fp::probe {
namespace {

constexpr double kTimeoutMs = 2000;

// Polls the server until seen() holds; the time of the reply that showed it, or nothing.
bool wait_until(const std::function<bool()>& seen, Clock::time_point& when) {
  const auto start = Clock::now();
  for (;;) {
    if (seen()) {
      when = Clock::now();
      return true;
    }
    if (ms_between(start, Clock::now()) > kTimeoutMs) return false;
  }
}

bool settle(const std::function<bool()>& seen) {
  Clock::time_point ignored;
  return wait_until(seen, ignored);
}

struct Kind {
  std::function<void()> act;
  std::function<bool()> shown;
  std::function<void()> undo;
  std::function<bool()> undone;
};

int run(const char* window_id, const std::string& kind_name, int trials, unsigned seed) {
  XWindow w(window_id);
  auto lit = [&] { return w.pixel(1, 1) == kCyan; };
  auto dark = [&] { return w.pixel(1, 1) == kBlack; };
  auto frame = [&] { return w.pixel(19, 59) == kGrey; };
  auto no_frame = [&] { return w.pixel(19, 59) == kBlack; };
  // The first glyph cell of the text field is columns 32-39, rows 412-427; the cursor's two
  // columns are 32-33 before the character and 40-41 after it.
  auto glyph = [&] { return w.region_has(34, 412, 6, 16, kWhite); };
  auto no_glyph = [&] { return !w.region_has(34, 412, 6, 16, kWhite); };

  Kind kind;
  if (kind_name == "hover") {
    w.move(300, 300);
    if (!settle(dark)) return 3;
    kind = {[&] { w.move(10, 10); }, lit, [&] { w.move(300, 300); }, dark};
  } else if (kind_name == "click") {
    w.move(10, 10);
    if (!settle(lit)) return 3;
    kind = {[&] { w.button(1, true); }, frame,
            [&] {
              w.button(1, false);
              w.tap(XK_Escape);
            },
            [&] { return no_frame() && lit(); }};
  } else if (kind_name == "type") {
    w.move(10, 10);
    w.button(1, true);
    if (!settle(frame)) return 3;
    w.button(1, false);
    w.move(300, 440);  // inside the dialog, on no widget
    if (!settle(no_glyph)) return 3;
    kind = {[&] { w.tap(XK_w); }, glyph, [&] { w.tap(XK_BackSpace); }, no_glyph};
  } else if (kind_name == "close") {
    // A click as a person makes it, the button held for a few periods: an instant release
    // is held back for a period so that the program sees the press, and an Esc typed within
    // that period would wait behind it.
    const auto open_dialog = [&] {
      w.move(10, 10);
      w.button(1, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      w.button(1, false);
      w.move(300, 440);  // inside the dialog, on no widget
    };
    open_dialog();
    if (!settle(frame)) return 3;
    kind = {[&] { w.tap(XK_Escape); }, no_frame, open_dialog, frame};
  } else {
    std::fprintf(stderr, "probe: unknown kind %s\n", kind_name.c_str());
    return 2;
  }

  std::mt19937 random(seed);
  std::uniform_real_distribution<double> pause_ms(0.0, 20.0);
  for (int trial = 0; trial < trials; ++trial) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pause_ms(random)));
    const auto sent = Clock::now();
    kind.act();
    Clock::time_point seen;
    if (wait_until(kind.shown, seen)) {
      const auto seen_ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(seen.time_since_epoch()).count();
      std::printf("%s %.3f %lld\n", kind_name.c_str(), ms_between(sent, seen),
                  static_cast<long long>(seen_ns));
    } else {
      std::printf("%s timeout\n", kind_name.c_str());
    }
    std::fflush(stdout);
    kind.undo();
    if (!settle(kind.undone)) {
      std::fprintf(stderr, "probe: %s did not return to its start\n", kind_name.c_str());
      return 3;
    }
  }
  return 0;
}

}  // namespace
}  // namespace fp::probe

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s WINDOW_ID hover|click|type|close TRIALS [SEED]\n", argv[0]);
    return 2;
  }
  const unsigned seed = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 0)) : 1;
  return fp::probe::run(argv[1], argv[2], std::atoi(argv[3]), seed);
}
