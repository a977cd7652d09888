// The program's frames at rest. Its screens are loops that draw a frame and sleep 1 ms, a
// thousand times a second. A frame whose inputs are what the frame before had (no input came,
// no key waits, no watched file changed, the clock short of any change the program announced)
// and which drew exactly what the screen already held will be followed by frames that do the
// same, until one of those inputs moves. So at such a frame's sleep_ms the runtime may go on
// sleeping until then: input delivered ends the rest at once, a watched file's change does
// (platform/os/file_watch.h), and so does the clock reaching the time the program said its
// picture changes by itself (note_change_after, platform/frame_hints.h: the text cursor's
// blink). The frames left out would each have drawn the same picture, so every presentation
// shows what the literal loop would show at that step.
//
// A frame does not rest when it read the clock without announcing its next change, looked at
// a file that cannot be watched, listed a directory, or ended with the frame lock held; nor
// under FONTPICK_LITERAL_SLEEP=1 (the literal loop, for comparisons), nor on a back-end that
// cannot wait this way (Backend::rest_frames).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/os/file_watch.h"
#include "platform/os/rest_signal.h"
#include "platform/types.h"

namespace fp {

struct Runtime;

struct FrameRest {
  bool allowed = true;  // FONTPICK_LITERAL_SLEEP unset when the screen opened

  // What the frame under way did (the program's thread alone; the rows it drew on are the
  // screen's frame_first..frame_last, platform/draw/screen_pixels.h, which every write widens).
  bool read_clock = false;
  bool has_due = false;  // the program announced when its picture changes by itself:
  double due_since = 0;  // at the first frame with timer_seconds() - due_since > due_after
  double due_after = 0;
  bool listed = false;               // it listed a directory
  std::uint64_t input_at_start = 0;  // the input state's count of changes when it began
  // A key waited when it began: a frame that reads it had input the one before lacked, though
  // nothing was delivered during it.
  bool key_at_start = false;

  // The screen as the last compared frame left it, and its palette.
  std::vector<std::uint8_t> screen;
  Palette palette{};
  bool have_screen = false;

  // Set and read with the frame lock held: a delivery of input wakes the rest.
  bool resting = false;
  RestSignal signal;
  FileWatch files;
};

// The frame rest of the one runtime of the process (platform/runtime_fwd.h).
FrameRest& frame_rest();

// At sleep_ms, with the frame lock held: whether the frame that ends here may rest after its
// sleep; starts the record of the next frame.
bool frame_may_rest(Runtime& rt);

// With the frame lock held: whether a rest goes on at the back-end's clock now (no input came,
// no key waits, the announced change not yet due).
bool rest_goes_on(Runtime& rt, double now);

// A rest in real time, for a back-end whose clock is the steady clock: waits until the rest
// ends, then wakes a window's resting presentation thread (which looks at the screen no more
// while the frames rest: nothing draws).
void rest_in_real_time(Runtime& rt);

// After a delivery of input, with the frame lock held: ends a rest under way if it changed
// anything.
void input_delivered(Runtime& rt);

}  // namespace fp
