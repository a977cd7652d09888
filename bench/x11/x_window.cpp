/*
 * Opens its own display connection, finds where the target window sits on the screen, then injects
 * input there and reads the window's pixels back. The constructor ends the process with status 2
 * if any step fails, so later calls can rely on a display and an origin. Input is flushed without
 * waiting for a reply, while each pixel read is a full round trip to the server. X errors are
 * swallowed process-wide, so a failed read shows up only as a null image, which each reader turns
 * into its own "gone" value.
 */
#include "x_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

namespace fp::probe {
namespace {

// The window going away at the end of a run is expected: its errors are not fatal here.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

// Keeps the fraction: 1500 microseconds give 1.5. The result is negative when to precedes from.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

XWindow::XWindow(const char* window_id) {
  XInitThreads();  // the flood probe watches from a second thread on its own connection
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    std::fprintf(stderr, "probe: cannot open the display\n");
    std::exit(2);
  }
  // Must precede the first request that names the window: Xlib's default handler would end the
  // process on a bad id, before the message below could be printed.
  XSetErrorHandler(ignore_error);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "probe: the X server has no XTEST\n");
    std::exit(2);
  }
  // Base 0 takes the radix from the prefix. Text that is no number gives 0, which the translation
  // below rejects.
  window_ = static_cast<Window>(std::strtoul(window_id, nullptr, 0));
  Window child = 0;
  // The origin is taken once, here, so move() is right only while the window stays where it is.
  if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &screen_x_,
                             &screen_y_, &child)) {
    std::fprintf(stderr, "probe: no window %s\n", window_id);
    std::exit(2);
  }
}

XWindow::~XWindow() {
  XCloseDisplay(display_);
}

std::int64_t XWindow::pixel(int x, int y) {
  // A point outside the window also fails the request and gives -1.
  XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  // The mask keeps the value within 0..0xffffff, so no colour can be mistaken for -1.
  const std::int64_t value = static_cast<std::int64_t>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return value;
}

bool XWindow::region_has(int x, int y, int w, int h, std::uint32_t colour) {
  XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int row = 0; row < h && !found; ++row)
    for (int column = 0; column < w && !found; ++column)
      found = (XGetPixel(image, column, row) & 0xffffff) == colour;
  XDestroyImage(image);
  return found;
}

std::vector<std::uint32_t> XWindow::region(int x, int y, int w, int h) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xffffff));
  XDestroyImage(image);
  return pixels;
}

void XWindow::move(int x, int y) {
  // With the window's corner at (100, 50), move(3, 4) puts the pointer at (103, 54).
  XTestFakeMotionEvent(display_, DefaultScreen(display_), screen_x_ + x, screen_y_ + y,
                       CurrentTime);
  XFlush(display_);
}

void XWindow::button(unsigned int number, bool down) {
  XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XWindow::key(unsigned long keysym, bool down) {
  // Only the key's code is sent, without modifiers, so the keysyms for w and W press the same key.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XWindow::tap(unsigned long keysym) {
  key(keysym, true);
  key(keysym, false);
}

void XWindow::sync() {
  // Waits until the server has processed every request sent so far; False keeps queued events.
  XSync(display_, False);
}

}  // namespace fp::probe
