// The window's events as the program's input: taken from SDL's queue, a step's budget at a
// time, and reported in order to the input state (platform/input/input_state.h).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input/input_state.h"
#include "platform/present/picture_layout.h"

namespace fp {

struct Runtime;

// At most this many events are taken from SDL's queue from one step to the next; the rest wait
// in SDL's queue for the next step: the input state's bound on one delivery.
inline constexpr std::size_t kMaxEventsPerStep = kMaxInputPerDelivery;

class EventIntake {
 public:
  // A new step: its budget is whole again.
  void start_step() { budget_ = kMaxEventsPerStep; }
  // How many more events this step may take from SDL's queue.
  std::size_t room() const { return budget_; }
  bool took_any() const { return budget_ != kMaxEventsPerStep; }

  // Called with the frame lock held: SDL's waiting events, no more than the step's budget
  // allows, reported to rt.input.state; the pointer mapped through layout. Returns how many.
  std::size_t deliver(Runtime& rt, SDL_Window* window, const PictureLayout& layout);

  // The pointer where SDL last saw it in the window, reported again through a new layout:
  // after the picture moved, the same place shows another screen pixel. Frame lock held.
  void report_pointer_again(Runtime& rt, SDL_Window* window, const PictureLayout& layout);

  // Whether an expose or a size change came since the last call: the whole window is to be
  // shown again.
  bool take_refresh() {
    const bool refresh = refresh_window_;
    refresh_window_ = false;
    return refresh;
  }

 private:
  void handle_event(Runtime& rt, SDL_Window* window, const SDL_Event& event,
                    const PictureLayout& layout);
  void handle_window_event(Runtime& rt, std::uint8_t what);

  std::size_t budget_ = kMaxEventsPerStep;  // events this step may still take from SDL
  bool refresh_window_ = false;
  bool grabbed_ = false;  // as last reported
  bool drop_next_text_ = false;
  // Room for what one delivery takes from SDL's queue.
  std::vector<SDL_Event> pending_ = std::vector<SDL_Event>(kMaxEventsPerStep);
};

}  // namespace fp
