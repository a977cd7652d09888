// The headless back-end (see headless.h beside it for what it promises to tests and scripts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/headless_script.h"
#include "platform/present/presenter.h"
#include "platform/types.h"

namespace fp {

class HeadlessBackend final : public Backend {
 public:
  // The virtual clock starts at 1000 s rather than 0, so that code taking 0.0 to mean "never
  // started" (the cursor blink) sees a real reading from the first call.
  static constexpr std::int64_t kStartMs = 1'000'000;
  // The program is ended with status 124 this long after the script's last line (or after the
  // start, with no script or an empty one): a script run never hangs.
  static constexpr std::int64_t kRunOnMs = 60'000;
  static constexpr int kTimeoutStatus = 124;
  static constexpr int kBadScriptStatus = 2;
  static constexpr int kCaptureFailedStatus = 1;

  bool start(Runtime& rt) override;
  void stop() override;
  void sleep_ms(std::int32_t ms) override { advance(ms); }
  // The literal loop's frames come a virtual millisecond apart: the rest advances the clock
  // the same way, without them, and ends where the first frame that differs would run.
  void rest_frames(Runtime& rt) override;
  double now_seconds() override { return static_cast<double>(now_ms_) / 1000.0; }

  // Advances virtual time, running every step that falls due (see present_or_defer).
  void advance(std::int64_t ms);
  // One step now (deferred like any other while the program holds the frame lock).
  void present_now();

  void queue_mouse(const MouseState& mouse);
  void queue_key(const KeyCode& key);

  const std::vector<std::uint32_t>& presented() const { return presenter_.rgb(); }
  std::int32_t presented_width() const { return presenter_.width(); }
  std::int32_t presented_height() const { return presenter_.height(); }
  std::int64_t presentation_count() const { return presentations_; }

 private:
  // Input goes to the runtime's input state as it is queued; the step delivers it.
  class Target final : public PresentTarget {
   public:
    void show_rows(const std::uint32_t*, std::span<const RowSpan>) override {}
    void deliver_input(Runtime&) override {}
  };

  void present_or_defer();
  void run_step();
  void end_if_overdue();
  std::int64_t elapsed_ms() const { return now_ms_ - kStartMs; }

  Runtime* rt_ = nullptr;
  Presenter presenter_;
  Target target_;
  std::int64_t now_ms_ = kStartMs;
  std::int64_t presentations_ = 0;
  bool step_deferred_ = false;

  bool script_mode_ = false;
  bool cut_off_recording_ = false;     // a recording without its end line
  std::filesystem::path script_path_;  // for messages
  std::vector<ScriptCommand> script_;
  std::size_t next_command_ = 0;
  std::int64_t end_at_ms_ = kRunOnMs;  // elapsed time at which the run is ended
};

std::unique_ptr<Backend> make_headless_backend();

}  // namespace fp
