// Input latency probe: the time from an XTEST input event to the first image of the window,
// read back from the X server, that shows the input's effect.
//
//   fontpick_input_latency WINDOW_ID KIND TRIALS [SEED [LOOK]]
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
// LOOK is fontpick (the default: the palette colours above) or imgui, the ImGui peer's screen
// (bench/imgui_peer.cpp, ImGui 1.86's default style), where hover, click and type watch the same
// widgets for a change from the picture before the input: the first button's face; the modal's
// title bar (ImGui's button acts on release, so the time runs from the release of a press held
// 40 ms); the first glyph cell of the text field, between the cursor's places before and after
// the character. ImGui 1.86 reads a key as down or up at each frame, so the peer's keys are held
// for 40 ms, as a person's are (the time of a typed character runs from the press).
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
  std::function<void()> before_act = [] {};  // done before the time starts
};

constexpr auto kHeld = std::chrono::milliseconds(40);

// The ImGui peer's widgets (bench/imgui_peer.cpp in ImGui 1.86's default style), each as a
// rectangle that changes with the input and with nothing else.
struct Rect {
  int x, y, w, h;
};
constexpr Rect kPeerButtonFace{2, 2, 6, 4};  // the first button, left of its caption
constexpr Rect kPeerTitle{200, 62, 50, 14};  // the modal's title bar, right of its caption
// The text field's first glyph cell: the cursor stands at column 31 before a "w" and 38 after.
constexpr Rect kPeerGlyph{32, 393, 6, 15};

// The watched rectangle and its picture before the input; lives as long as the trials.
struct Watch {
  Rect watched{};
  std::vector<std::uint32_t> before;
};

int run_imgui(XWindow& w, Watch& watch, const std::string& kind_name, Kind& kind) {
  const auto hold_key = [&w](unsigned long keysym) {
    w.key(keysym, true);
    std::this_thread::sleep_for(kHeld);
    w.key(keysym, false);
  };
  const auto changed = [&w, &watch] {
    const Rect r = watch.watched;
    const auto now = w.region(r.x, r.y, r.w, r.h);
    return !now.empty() && now != watch.before;
  };
  const auto restored = [&w, &watch] {
    const Rect r = watch.watched;
    return w.region(r.x, r.y, r.w, r.h) == watch.before;
  };
  const auto snapshot = [&w, &watch](Rect r) {
    watch.watched = r;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the screen settled
    watch.before = w.region(r.x, r.y, r.w, r.h);
    return !watch.before.empty();
  };
  if (kind_name == "hover") {
    w.move(300, 300);  // the empty screen
    if (!snapshot(kPeerButtonFace)) return 3;
    kind = {[&w] { w.move(10, 10); }, changed, [&w] { w.move(300, 300); }, restored};
  } else if (kind_name == "click") {
    w.move(10, 10);
    if (!snapshot(kPeerTitle)) return 3;
    kind = {[&w] { w.button(1, false); }, changed, [hold_key] { hold_key(XK_Escape); }, restored,
            [&w] {
              w.button(1, true);
              std::this_thread::sleep_for(kHeld);
            }};
  } else if (kind_name == "type") {
    w.move(10, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // on the button, then press
    w.button(1, true);
    std::this_thread::sleep_for(kHeld);
    w.button(1, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w.move(520, 200);  // inside the modal, on no widget
    if (!snapshot(kPeerGlyph)) return 3;
    kind = {[&w] { w.key(XK_w, true); }, changed,
            [hold_key, &w] {
              w.key(XK_w, false);
              hold_key(XK_BackSpace);
            },
            restored};
  } else {
    std::fprintf(stderr, "probe: no kind %s for the imgui look\n", kind_name.c_str());
    return 2;
  }
  return 0;
}

int run(const char* window_id, const std::string& kind_name, int trials, unsigned seed,
        const std::string& look) {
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
  Watch watch;
  if (look == "imgui") {
    if (const int status = run_imgui(w, watch, kind_name, kind); status != 0) return status;
  } else if (look != "fontpick") {
    std::fprintf(stderr, "probe: unknown look %s\n", look.c_str());
    return 2;
  } else if (kind_name == "hover") {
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
    kind.before_act();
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
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: %s WINDOW_ID hover|click|type|close TRIALS [SEED [LOOK]]\n",
                 argv[0]);
    return 2;
  }
  const unsigned seed = argc >= 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 0)) : 1;
  return fp::probe::run(argv[1], argv[2], std::atoi(argv[3]), seed,
                        argc == 6 ? argv[5] : "fontpick");
}
