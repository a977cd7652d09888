// Writes the input a back-end delivers as a headless script (at MS mouse/away/key/type/close),
// so that FONTPICK_VIDEO=headless FONTPICK_SCRIPT=FILE replays the session frame for frame.
// The runtime calls it after every delivery of input (deliver_recorded_input), whichever
// back-end delivers; each delivery lands on a replay step of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/input/record_file.h"
#include "platform/types.h"

namespace fp {

// The headless clock presents every 10 virtual ms; a recorded step lands on one of its steps.
inline constexpr std::int64_t kReplayStepMs = 10;

// A recording's first line, and the line that ends a recording whose program ended: one cut
// off by a signal (or a crash) has none, which its replay tells. Both are comments to the
// script's reader.
inline constexpr std::string_view kRecordingFirstLine =
    "# fontpick input, one line per change. Replay it in the same directory with";
inline constexpr std::string_view kRecordingEndLine = "# the end: the program ended here";

class InputRecorder {
 public:
  // out stays the caller's.
  explicit InputRecorder(RecordSink* out);

  // Times count from here (the screen opening, where the headless clock starts too). Called
  // before the back-end starts; its first lines wait in the sink until opened().
  void begin(double now_seconds);
  // The display is up: only now is the sink opened (a file created or truncated).
  void opened();
  // After one delivery of input: the mouse reading it left (the real buttons), the buttons
  // pressed and released within it, and the keys it queued, oldest first. A tap is written as
  // its press and its release on one step, which the replay holds for one frame as well.
  void observe(double now_seconds, const MouseState& mouse, std::int32_t tapped,
               std::span<const KeyCode> keys);

 private:
  RecordSink* out_;
  double start_seconds_ = 0;
  // The reading the replay starts from: the headless pointer is away until told otherwise.
  MouseState last_mouse_ = kMouseAway;
  std::int64_t last_step_ = 0;  // the replay step the latest lines were written for
  std::string lines_;
};

// Installs a recorder writing to out in the current runtime (nullptr: none). Takes effect at
// the next open_screen.
void record_input(RecordSink* out);

}  // namespace fp
