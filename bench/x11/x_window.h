// A window of another process on the X server, driven with XTEST input and read back pixel by
// pixel: what the input probes of scripts/bench share.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace fp::probe {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to);

class XWindow {
 public:
  // The window with this id (decimal or 0x hex) on $DISPLAY; exits with a message on failure.
  explicit XWindow(const char* window_id);
  ~XWindow();
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  // The pixel at window-relative (x, y) as 0xRRGGBB; -1 once the window is gone.
  std::int64_t pixel(int x, int y);
  // Whether any pixel of the w x h rectangle at (x, y) is colour; false once the window is gone.
  bool region_has(int x, int y, int w, int h, std::uint32_t colour);
  // The w x h rectangle at (x, y), row by row as 0xRRGGBB; empty once the window is gone.
  std::vector<std::uint32_t> region(int x, int y, int w, int h);

  // XTEST input, sent at once (flushed). Positions are window-relative.
  void move(int x, int y);
  void button(unsigned int number, bool down);
  void key(unsigned long keysym, bool down);
  void tap(unsigned long keysym);
  void sync();

  Display* display() const { return display_; }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  int screen_x_ = 0;  // the window's top-left corner on the screen
  int screen_y_ = 0;
};

// Colours the probes look for (the palette's 3, 7 and 15).
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kCyan = 0x00aaaa;
inline constexpr std::uint32_t kGrey = 0xaaaaaa;
inline constexpr std::uint32_t kWhite = 0xffffff;

}  // namespace fp::probe
