// The script that drives the headless back-end under FONTPICK_SCRIPT: one command per line,
//   at MS mouse X Y [BUTTONS]   pointer at client pixel (X, Y), button bits 0..31 (default 0)
//                               (outside the client area it reads as away)
//   at MS away                  pointer outside the window (all five values -1)
//   at MS key HH [HH]           one KeyCode as hex bytes ("key 1b", "key ff 4b")
//   at MS type TEXT             one key per character of the rest of the line (printable ASCII)
//   at MS close                 the window's close button
//   at MS capture FILE.png      write the presented frame as a PNG after that step
//                               (each pixel N x N under --scale N or FONTPICK_SCALE=N)
// Lines whose first non-blank character is '#' and blank lines are ignored; there are no
// trailing comments (TEXT may hold '#'). MS counts from the clock's start, never decreases and
// is at most kMaxScriptTimeMs. The keys due at one presentation step (key, type and close lines)
// number at most 15, what the key queue holds: a script that would lose keys is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fp {

// About 2.8 hours of virtual time; a run takes about half a minute of real time to get there.
inline constexpr std::int64_t kMaxScriptTimeMs = 10'000'000;
// A script is read whole; a recording of an hour of busy input is far smaller.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct ScriptCommand {
  enum class Kind { mouse, away, key, type, close, capture };
  Kind kind = Kind::away;
  std::int64_t at_ms = 0;
  std::int32_t line_number = 0;  // 1-based, for messages
  MouseState mouse;              // mouse
  KeyCode key;                   // key
  std::string text;              // type: the characters; capture: the path
};

struct ParsedScript {
  bool ok = true;
  std::string error;  // when !ok: "line N: \"text\": reason"
  std::vector<ScriptCommand> commands;
};

// Pure: no files, no output, no exit.
ParsedScript parse_script(std::string_view script);

// What a script is as a recording (--record): none (its first line is not a recording's),
// one whose program ended (a line of its own is the end line), or one cut off before.
enum class Recording { none, ended, cut_off };
Recording recording_kind(std::string_view script);

}  // namespace fp
