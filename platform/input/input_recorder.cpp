#include "platform/input/input_recorder.h"

#include <cmath>
#include <memory>

#include "platform/input/input_parts.h"

namespace fp {
namespace {

constexpr std::size_t kMaxTypeText = 15;  // a type line holds no more keys than the queue
constexpr std::int32_t kButtonBits = 31;  // the five buttons a script can name

// The program reads x, y and the left button only; wheel and clip are not replayed.
bool same_reading(const MouseState& a, const MouseState& b) {
  return a.x == b.x && a.y == b.y && a.buttons == b.buttons;
}

bool away(const MouseState& m) {
  return m.x < 0 || m.y < 0 || m.buttons < 0;
}

// Typed as text: printable ASCII but the blank, which a line's end would lose to an editor.
bool typed(const KeyCode& key) {
  return key.size() == 1 && key[0] > 0x20 && key[0] < 0x7f;
}

void append_hex(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  out += ' ';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

InputRecorder::InputRecorder(RecordSink* out) : out_(out) {}

void InputRecorder::begin(double now_seconds) {
  start_seconds_ = now_seconds;
  last_mouse_ = kMouseAway;
  last_step_ = 0;
  if (out_ == nullptr) return;
  out_->write(std::string(kRecordingFirstLine) +
              "\n# FONTPICK_VIDEO=headless FONTPICK_SCRIPT=this-file fontpick\n");
}

void InputRecorder::opened() {
  if (out_ != nullptr) out_->open();
}

void InputRecorder::observe(double now_seconds, const MouseState& mouse, std::int32_t tapped,
                            std::span<const KeyCode> keys) {
  if (out_ == nullptr) return;
  tapped &= kButtonBits;
  if (away(mouse)) tapped = 0;  // a tap the program never sees
  const bool mouse_changed = tapped != 0 || !same_reading(mouse, last_mouse_);
  if (!mouse_changed && keys.empty()) return;

  // The nearest replay step, but always one after the last written: two steps of the window
  // must not merge into one in the replay (a press and its release would cancel out).
  const double elapsed_ms = (now_seconds - start_seconds_) * 1000.0;
  std::int64_t step = std::llround(elapsed_ms / static_cast<double>(kReplayStepMs));
  if (step <= last_step_) step = last_step_ + 1;
  last_step_ = step;
  const std::string at = "at " + std::to_string(step * kReplayStepMs) + " ";

  lines_.clear();
  if (mouse_changed) {
    last_mouse_ = mouse;
    if (away(mouse)) {
      lines_ += at + "away\n";
    } else {
      const std::string place = "mouse " + std::to_string(mouse.x) + " " + std::to_string(mouse.y);
      if (tapped != 0)
        lines_ += at + place + " " + std::to_string((mouse.buttons | tapped) & kButtonBits) + "\n";
      lines_ += at + place + " " + std::to_string(mouse.buttons & kButtonBits) + "\n";
    }
  }
  for (std::size_t i = 0; i < keys.size();) {
    const KeyCode& key = keys[i];
    if (typed(key)) {
      std::string text;
      while (i < keys.size() && typed(keys[i]) && text.size() < kMaxTypeText) text += keys[i++][0];
      lines_ += at + "type " + text + "\n";
      continue;
    }
    ++i;
    if (key == KeyCode{kExtendedKey, kCloseButtonCode}) {
      lines_ += at + "close\n";
    } else if (key.size() == 1 || (key.size() == 2 && key[0] == kExtendedKey)) {
      lines_ += at + "key";
      for (const char c : key) append_hex(lines_, c);
      lines_ += '\n';
    }
  }
  // Each step at once: a report stays whole even when the program is killed.
  out_->write(lines_);
}

void record_input(RecordSink* out) {
  input_parts().recorder = out != nullptr ? std::make_unique<InputRecorder>(out) : nullptr;
}

}  // namespace fp
