#include "platform/backends/headless/headless_backend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backends/headless/headless.h"
#include "platform/backends/headless/png_writer.h"
#include "platform/backends/headless/script_file.h"
#include "platform/input/input_recorder.h"
#include "platform/os/console_line.h"
#include "platform/os/host.h"
#include "platform/runtime.h"
#include "platform/text/printable.h"

namespace fp {

static_assert(headless::kPresentPeriodMs == kReplayStepMs,
              "a recording's times are these steps: the recorder must know their period");

namespace {

[[noreturn]] void refuse_script(const std::filesystem::path& path, std::string_view why) {
  std::fflush(nullptr);
  ConsoleLine().text("fontpick: script ").path(path).text(why).write();
  std::fflush(nullptr);
  std::exit(HeadlessBackend::kBadScriptStatus);
}

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

bool HeadlessBackend::start(Runtime& rt) {
  rt_ = &rt;
  {
    // No other window to take the focus: the pointer reads once it is put on the screen.
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.input.state.focus_gained();
  }
  // An empty FONTPICK_SCRIPT counts as unset.
  const std::filesystem::path path = environment_path("FONTPICK_SCRIPT");
  if (path.empty()) return true;

  std::string text;
  if (const auto why = read_script_file(path, text)) refuse_script(path, ": " + *why);
  ParsedScript parsed = parse_script(text);
  if (!parsed.ok) refuse_script(path, " " + parsed.error);
  script_mode_ = true;
  cut_off_recording_ = recording_kind(text) == Recording::cut_off;
  script_path_ = path;
  script_ = std::move(parsed.commands);
  if (!script_.empty()) end_at_ms_ = script_.back().at_ms + kRunOnMs;
  return true;
}

void HeadlessBackend::stop() {
  rt_ = nullptr;
}

void HeadlessBackend::advance(std::int64_t ms) {
  if (rt_ == nullptr) return;
  // A step deferred while the program held the frame lock runs at the first chance after.
  if (step_deferred_ && rt_->lock.depth == 0) run_step();
  if (ms > 0) {
    const std::int64_t end = now_ms_ + ms;
    for (std::int64_t due = (now_ms_ / headless::kPresentPeriodMs + 1) * headless::kPresentPeriodMs;
         due <= end; due += headless::kPresentPeriodMs) {
      now_ms_ = due;
      present_or_defer();
      end_if_overdue();
    }
    now_ms_ = end;
  }
  end_if_overdue();
}

void HeadlessBackend::rest_frames(Runtime& rt) {
  // The C++ API's callers count on each sleep_ms(n) advancing the clock by n ms.
  if (!script_mode_) return;
  FrameRest& fr = rt.frame_rest;
  for (;;) {
    {
      std::lock_guard lock(rt.lock.frame_mutex);
      if (!rest_goes_on(rt, now_seconds())) break;
    }
    if (fr.files.changed()) break;
    advance(1);
  }
}

void HeadlessBackend::present_now() {
  if (rt_ != nullptr) present_or_defer();
}

// The window's thread would wait for the frame lock; on this single thread a step that falls
// due while the program holds it is deferred (several collapse into one) until the next
// sleep_ms or advance that finds the lock free.
void HeadlessBackend::present_or_defer() {
  if (rt_->lock.depth > 0) {
    step_deferred_ = true;
    return;
  }
  run_step();
}

void HeadlessBackend::run_step() {
  step_deferred_ = false;
  std::vector<const ScriptCommand*> captures;
  while (next_command_ < script_.size() && script_[next_command_].at_ms <= elapsed_ms()) {
    const ScriptCommand& command = script_[next_command_++];
    switch (command.kind) {
      case ScriptCommand::Kind::mouse:
      case ScriptCommand::Kind::away:
        queue_mouse(command.mouse);
        break;
      case ScriptCommand::Kind::key:
        queue_key(command.key);
        break;
      case ScriptCommand::Kind::type:
        for (char c : command.text) queue_key(KeyCode(1, c));
        break;
      case ScriptCommand::Kind::close:
        queue_key(KeyCode{kExtendedKey, kCloseButtonCode});
        break;
      case ScriptCommand::Kind::capture:
        captures.push_back(&command);
        break;
    }
  }
  presenter_.step(*rt_, target_);
  ++presentations_;
  // Captures take the window's factor (auto has no display here to fit: 1), so pictures can be
  // made at the size a scaled window shows; the script's pointer stays in screen pixels.
  const std::int32_t scale = rt_->display.scale >= 1 ? rt_->display.scale : 1;
  for (const ScriptCommand* command : captures) {
    const std::string& path = command->text;
    if (!write_rgb_png(path, presenter_.rgb().data(), presenter_.width(), presenter_.height(),
                       scale)) {
      // A run whose pictures are missing has failed: say so and end it, not with status 0.
      std::fprintf(stderr, "fontpick: script line %d: capture %s could not be written\n",
                   command->line_number, printable(path).c_str());
      std::fflush(nullptr);
      std::exit(kCaptureFailedStatus);
    }
  }
}

void HeadlessBackend::end_if_overdue() {
  if (elapsed_ms() < end_at_ms_) return;
  if (script_mode_ && cut_off_recording_) {
    // Its program never ended, so neither does the replay: that is why, not a fault of it.
    std::fflush(nullptr);
    ConsoleLine()
        .text("fontpick: the recording ")
        .path(script_path_)
        .text(" was cut off before its program ended")
        .write();
  } else if (script_mode_) {
    std::fprintf(stderr, "fontpick: still running %lld virtual ms after the script's end\n",
                 static_cast<long long>(kRunOnMs));
  }
  std::fflush(nullptr);
  std::exit(kTimeoutStatus);
}

// Reported to the input state at once and applied by the next step, in the order given. The
// input state tells a position outside the screen as away, as the window's pointer there.
void HeadlessBackend::queue_mouse(const MouseState& mouse) {
  if (rt_ == nullptr) return;
  std::lock_guard lock(rt_->lock.frame_mutex);
  InputState& input = rt_->input.state;
  if (mouse == kMouseAway) {
    input.pointer_left();
    return;
  }
  input.pointer_entered();
  input.pointer_moved(mouse.x, mouse.y);
  input.buttons_are(mouse.buttons);
}

void HeadlessBackend::queue_key(const KeyCode& key) {
  if (rt_ == nullptr) return;
  std::lock_guard lock(rt_->lock.frame_mutex);
  rt_->input.state.key_arrived(key);
}

}  // namespace fp
