// One XTEST client that sends pointer motion at a given rate for a second without waiting for
// the server, then half a second later moves onto a point of the window and presses and
// releases button 1 at once: the burst a test or a misbehaving tool makes, at a rate the
// scripting tools cannot reach.
// Usage: burst_sender WINDOW X Y [RATE]   (prints the number of motions sent)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: burst_sender WINDOW X Y [RATE]\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  const double rate = argc > 4 ? std::atof(argv[4]) : 90000.0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "burst_sender: no display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "burst_sender: no XTEST\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  int x0 = 0, y0 = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, RootWindow(display, screen), 0, 0, &x0, &y0, &child);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long sent = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed >= 1.0) break;
    if (sent > rate * elapsed) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    // Inside the window, away from the buttons.
    for (int i = 0; i < 100; ++i, ++sent)
      XTestFakeMotionEvent(display, screen, x0 + 200 + sent % 300, y0 + 200 + sent % 211, 0);
    XFlush(display);  // never XSync: the server is not waited for
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  XTestFakeMotionEvent(display, screen, x0 + x, y0 + y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  std::printf("%ld\n", sent);
  return 0;
}
