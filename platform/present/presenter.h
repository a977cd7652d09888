// One presentation step, shared by the window thread and the headless clock: under the frame
// lock, find the rows that really differ from what was last shown, convert them through the
// palette to XRGB8888, hand them to the target, then let the target deliver pending input.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/present/row_span.h"
#include "platform/types.h"

namespace fp {

struct Runtime;

// XRGB8888 rows of a target that the presenter may convert into: screen row y becomes the
// scale rows from base + y * scale * pitch on, each pixel scale pixels wide. base is nullptr
// when the target has none.
struct DirectRows {
  std::uint32_t* base = nullptr;
  std::size_t pitch = 0;  // in pixels
  bool fresh = false;     // holds nothing shown yet: every row is to be written
  std::int32_t scale = 1;
  // The pixels are R, G, B and 255 bytes in memory order instead (a canvas's image data), so
  // the target needs no pass of its own over them.
  bool rgba = false;
};

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // Asked before converting: room for width x height screen pixels at the rows' scale, saving
  // the copy from the presenter's own frame. The default has none.
  virtual DirectRows direct_rows(std::int32_t /*width*/, std::int32_t /*height*/) { return {}; }
  // rgb is the whole presented frame (width x height XRGB8888, row after row), or nullptr when
  // the rows went into direct_rows; changed lists the row spans that differ from the previous
  // step. Not called when nothing changed.
  virtual void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) = 0;
  // Called with the frame lock held, through deliver_recorded_input, after show_rows and
  // wherever the back-end takes input between steps: reports what happened to rt.input.state
  // (platform/input/input_state.h), which then applies it.
  virtual void deliver_input(Runtime& rt) = 0;
};

// The target's deliver_input, then the input state's delivery of what waits, then what it
// delivered told to the runtime's recorder (with
// --record). Every delivery goes through here, the step's and any a back-end makes between
// steps. Caller holds the frame lock.
void deliver_recorded_input(Runtime& rt, PresentTarget& target);

class Presenter {
 public:
  // Takes the frame lock for the whole step (waits while the program holds any level). true:
  // rows differed from what was presented, and were shown.
  bool step(Runtime& rt, PresentTarget& target);
  // Takes the frame lock; if the screen still equals what was presented and no input waits to
  // be applied, the rest begins (platform/present/rest_watch.h): the program's side compares once a
  // period, the first time a period from now, and calls wake, with the lock held, at a change.
  // false: something changed, no rest.
  bool start_rest(Runtime& rt, std::function<void()> wake,
                  std::chrono::steady_clock::duration period);
  // Takes the frame lock and looks itself, whatever the time (the program may have drawn and
  // then not let go of the lock again for long): true while the rest goes on; false, and the
  // rest ends, at a change or if the program ended it.
  bool keep_resting(Runtime& rt);
  // Takes the frame lock and ends the rest, if the program has not ended it already.
  void end_rest(Runtime& rt);
  // Shows the last presented frame again, every row (after an expose); takes no lock.
  void show_again(PresentTarget& target);

  // The presented frame, kept while the target takes no direct rows.
  const std::vector<std::uint32_t>& rgb() const { return rgb_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

 private:
  // Where converted rows go: the target's direct rows, or the own frame at 1x.
  struct OutRows {
    std::uint32_t* base;
    std::size_t pitch;  // in pixels
    std::int32_t scale;
    const std::array<std::uint32_t, 256>* lut;
  };
  OutRows out_rows(const DirectRows& direct);
  // Converts row `row` of shown_ into its scale x scale block of out.
  void convert_shown_row(const OutRows& out, std::size_t row);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint8_t> shown_;  // palette indices as last presented
  std::vector<std::uint32_t> rgb_;   // presented XRGB8888 frame
  bool rgb_current_ = true;          // false after rows went straight into the target
  std::array<std::uint32_t, 256> lut_{};
  Palette palette_{};                          // the colours lut_ was made from
  std::array<std::uint32_t, 256> lut_rgba_{};  // the same colours as R, G, B, 255 bytes
  std::vector<RowSpan> spans_;
};

// Converts count palette indices to XRGB8888 through lut (the fast path; exact for every input).
void convert_row(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                 const std::array<std::uint32_t, 256>& lut);

}  // namespace fp
