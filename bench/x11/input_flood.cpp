// A flood of real X input at a program's window, to see that it keeps presenting through it and
// takes the latest state after it.
//
//   fontpick_input_flood WINDOW_ID SECONDS [EVENTS_PER_SECOND]
//
// For SECONDS it sends, as fast as the server takes them (or at about EVENTS_PER_SECOND),
// pointer motions to the first toolbar button or the work area, picked at random, each
// followed by a press and release of "a" (ignored on the main screen), with a round trip every
// 150 requests. A second connection
// meanwhile reads pixel (1, 1), which changes each time the window presents another hover
// state. The last motion puts the pointer on the second button, where no other went. Prints,
// one "name value" a line: the events sent and their rate, the changes seen and the longest time
// without one during the flood, and how long after the flood the window showed the second
// button lit (the latest pointer position), or "latest_shown_ms timeout".
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "x_window.h"

namespace fp::probe {
namespace {

constexpr int kRequestsPerSync = 150;
constexpr double kLatestTimeoutMs = 60'000;

int run(const char* window_id, double seconds, double rate) {
  XWindow sender(window_id);
  XWindow watcher(window_id);

  std::atomic<bool> flooding{true};
  std::vector<Clock::time_point> changes;
  std::thread watch([&] {
    std::int64_t last = watcher.pixel(1, 1);
    while (flooding.load()) {
      const std::int64_t now = watcher.pixel(1, 1);
      if (now != last) changes.push_back(Clock::now());
      last = now;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });

  const auto start = Clock::now();
  long events = 0;
  int requests = 0;
  // At random rather than in turn: with strict turns every step could end on the same one.
  std::mt19937 random(1);
  while (ms_between(start, Clock::now()) < seconds * 1000) {
    const bool on_button = (random() & 1) != 0;
    sender.move(on_button ? 10 : 300, on_button ? 10 : 300);
    sender.key(XK_a, true);
    sender.key(XK_a, false);
    events += 3;
    requests += 3;
    if (requests >= kRequestsPerSync) {
      sender.sync();
      requests = 0;
      const double due_ms = rate > 0 ? 1000.0 * static_cast<double>(events) / rate : 0;
      const double ahead_ms = due_ms - ms_between(start, Clock::now());
      if (ahead_ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ahead_ms));
    }
  }
  sender.move(100, 10);  // on the second button, where no motion of the flood went
  sender.sync();
  const auto end = Clock::now();
  flooding.store(false);
  watch.join();

  double longest_gap = 0;
  Clock::time_point previous = start;
  for (const Clock::time_point& t : changes) {
    longest_gap = std::max(longest_gap, ms_between(previous, t));
    previous = t;
  }
  longest_gap = std::max(longest_gap, ms_between(previous, end));
  const double flood_ms = ms_between(start, end);
  std::printf("events %ld\nevents_per_second %.0f\nchanges_seen %zu\nlongest_gap_ms %.1f\n", events,
              events / (flood_ms / 1000), changes.size(), longest_gap);

  for (;;) {
    const std::int64_t colour = watcher.pixel(75, 1);
    if (colour == kCyan) {
      std::printf("latest_shown_ms %.1f\n", ms_between(end, Clock::now()));
      break;
    }
    if (colour < 0 || ms_between(end, Clock::now()) > kLatestTimeoutMs) {
      std::printf("latest_shown_ms timeout\n");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace
}  // namespace fp::probe

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS [EVENTS_PER_SECOND]\n", argv[0]);
    return 2;
  }
  return fp::probe::run(argv[1], std::atof(argv[2]), argc == 4 ? std::atof(argv[3]) : 0);
}
