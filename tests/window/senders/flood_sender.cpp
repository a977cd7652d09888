// One XTEST client that floods a window with pointer motion and key presses as fast as the
// server takes them, moving the pointer in turns between the first toolbar button and the
// work area: each turn lasts until the window shows it (the button's pixel (1, 1) lit or
// black), read back on a second connection. Then the last motion puts the pointer on the
// second button, and presses and releases of the key go on until the window shows that one lit
// at (75, 1). Each count is in events sent: the flood's own pace, whatever the machine's.
// Usage: flood_sender WINDOW SECONDS KEYSYM
// Prints "turn EVENTS" for each turn seen, "open EVENTS" for the one the end cut short, then
// "last EVENTS" (or "last unseen EVENTS").
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr long kCyan = 0x00aaaa;  // a lit toolbar button
constexpr long kBlack = 0x000000;
// A round trip every this many requests: the server's own pace, and no more waiting than that.
constexpr int kRequestsPerSync = 150;
// Past this many events after the last motion, the last turn counts as unseen.
constexpr long kLastGivesUpAfter = 4'000'000;

long pixel(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  const long value = static_cast<long>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return value;
}

// What the second connection saw last: the colour at a point, and how many events had been
// sent (and synced) before it looked.
struct Seen {
  std::atomic<long> sent_before{-1};
  std::atomic<long> colour{-1};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: flood_sender WINDOW SECONDS KEYSYM\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  XInitThreads();
  Display* sender = XOpenDisplay(nullptr);
  Display* watcher = XOpenDisplay(nullptr);
  if (sender == nullptr || watcher == nullptr) {
    std::fprintf(stderr, "flood_sender: no display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(sender, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "flood_sender: no XTEST\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(sender, XStringToKeysym(argv[3]));
  const int screen = DefaultScreen(sender);
  int x0 = 0, y0 = 0;
  Window child = 0;
  XTranslateCoordinates(sender, window, RootWindow(sender, screen), 0, 0, &x0, &y0, &child);

  std::atomic<long> sent{0};  // events sent and synced
  std::atomic<int> look_x{1};
  std::atomic<bool> done{false};
  Seen seen;
  std::thread watch([&] {
    while (!done.load()) {
      const long before = sent.load();
      const int x = look_x.load();
      const long colour = pixel(watcher, window, x, 1);
      // Published only for the point asked about when the look began.
      if (x == look_x.load()) {
        seen.colour.store(colour);
        seen.sent_before.store(before);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });

  int requests = 0;
  long count = 0;
  const auto send = [&](int x, int y, bool with_key) {
    if (x >= 0) XTestFakeMotionEvent(sender, screen, x0 + x, y0 + y, 0);
    if (with_key) {
      XTestFakeKeyEvent(sender, key, True, 0);
      XTestFakeKeyEvent(sender, key, False, 0);
    }
    const int n = (x >= 0 ? 1 : 0) + (with_key ? 2 : 0);
    count += n;
    requests += n;
    if (requests >= kRequestsPerSync) {
      XSync(sender, False);
      requests = 0;
      sent.store(count);
    }
  };
  // Whether the window showed colour at the point looked at, in a look begun after event
  // number since had been synced.
  const auto shows = [&](long since, long colour) {
    return seen.sent_before.load() > since && seen.colour.load() == colour;
  };

  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  bool on_button = true;
  long turn_start = 0;
  long step = 0;
  while (Clock::now() < end) {
    // Every motion moves the pointer (the server sends none for the same place), staying on
    // the button or in the work area.
    ++step;
    if (on_button) {
      send(5 + static_cast<int>(step % 20), 4 + static_cast<int>(step % 9), true);
    } else {
      send(200 + static_cast<int>(step % 300), 200 + static_cast<int>(step % 200), true);
    }
    if (requests == 0 && shows(turn_start, on_button ? kCyan : kBlack)) {
      std::printf("turn %ld\n", count - turn_start);
      on_button = !on_button;
      turn_start = count;
    }
  }
  std::printf("open %ld\n", count - turn_start);  // the turn the flood's end cut short
  // The last motion, onto the second button; then keys alone.
  look_x.store(75);
  send(100, 10, false);
  XSync(sender, False);
  requests = 0;
  sent.store(count);
  const long last = count;
  while (!shows(last, kCyan) && count - last < kLastGivesUpAfter) send(-1, 0, true);
  if (shows(last, kCyan)) {
    std::printf("last %ld\n", count - last);
  } else {
    std::printf("last unseen %ld\n", count - last);
  }
  done.store(true);
  watch.join();
  XCloseDisplay(watcher);
  XCloseDisplay(sender);
  return 0;
}
