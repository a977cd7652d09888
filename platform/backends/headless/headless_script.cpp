/*
 * Turns script text into a list of timed commands, or into one error that quotes the bad line, and
 * separately tells whether the text is a recording. parse_script cuts the text into lines and
 * hands each to parse_line, which takes words off the front of a shrinking view. What depends on
 * earlier lines, the time order and the number of keys per step, is checked in parse_script, which
 * keeps the running state. The first bad line stops the parse.
 */
#include "platform/backends/headless/headless_script.h"

#include <charconv>
#include <limits>
#include <optional>

#include "platform/backends/headless/headless.h"
#include "platform/input/input_recorder.h"
#include "platform/input/key_queue.h"
#include "platform/text/printable.h"

namespace fp {
namespace {

constexpr std::int32_t kMaxButtons = 31;  // bits 0..4

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Splits off the next blank-separated word; rest is what follows it (blanks skipped).
std::string_view next_word(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && is_blank(rest[i])) ++i;
  std::size_t j = i;
  while (j < rest.size() && !is_blank(rest[j])) ++j;
  // Empty when nothing but blanks is left: callers read that as an argument left out, or let
  // parse_int refuse it.
  std::string_view word = rest.substr(i, j - i);
  // The blank that ended the word stays in rest, and type relies on it to tell the separator from
  // blanks of its text.
  rest.remove_prefix(j);
  return word;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

template <typename T>
std::optional<T> parse_int(std::string_view word, int base = 10) {
  T value{};
  if (word.empty() || word.front() == '+') return std::nullopt;
  const char* end = word.data() + word.size();
  // The whole word must be the number: "12x" leaves ptr short of end, and a value too large for T
  // sets ec.
  auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<char> parse_hex_byte(std::string_view word) {
  // Two digits at most keep the value within 0xff, so the cast below drops nothing; with an
  // unsigned type from_chars refuses "-1" too.
  if (word.size() > 2) return std::nullopt;
  auto value = parse_int<unsigned>(word, 16);
  if (!value) return std::nullopt;
  return static_cast<char>(*value);
}

// Parses one command line; returns the reason when it is malformed.
std::optional<std::string> parse_line(std::string_view line, ScriptCommand& out) {
  std::string_view rest = line;
  if (next_word(rest) != "at") return "expected \"at MS command\"";
  auto ms = parse_int<std::int64_t>(next_word(rest));
  if (!ms || *ms < 0) return "bad time";
  if (*ms > kMaxScriptTimeMs)
    return "time past " + std::to_string(kMaxScriptTimeMs) + " ms (the latest a script may use)";
  out.at_ms = *ms;
  const std::string_view command = next_word(rest);

  if (command == "type") {
    // The text is everything after the one blank that ends the command word.
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.empty()) return "type needs text";
    for (char c : rest) {
      // Bytes above 0x7f fail either way: they are negative where char is signed and above 0x7e
      // where it is not. Tabs are refused as well.
      if (c < 0x20 || c > 0x7e) return "type takes printable ASCII only";
    }
    out.kind = ScriptCommand::Kind::type;
    out.text = std::string(rest);
    return std::nullopt;
  }
  if (command == "capture") {
    // The path runs to the end of the line, so a file name may hold blanks inside but not at its
    // ends.
    std::string_view path = trim(rest);
    if (path.empty()) return "capture needs a file name";
    out.kind = ScriptCommand::Kind::capture;
    out.text = std::string(path);
    return std::nullopt;
  }

  if (command == "mouse") {
    auto x = parse_int<std::int32_t>(next_word(rest));
    auto y = parse_int<std::int32_t>(next_word(rest));
    if (!x || !y) return "bad mouse position";
    std::int32_t buttons = 0;
    // A missing third word means no buttons, while a word that is there has to be valid.
    if (std::string_view word = next_word(rest); !word.empty()) {
      auto b = parse_int<std::int32_t>(word);
      if (!b || *b < 0 || *b > kMaxButtons) return "bad button bits";
      buttons = *b;
    }
    out.kind = ScriptCommand::Kind::mouse;
    out.mouse = MouseState{*x, *y, 0, buttons, 0};
  } else if (command == "away") {
    out.kind = ScriptCommand::Kind::away;
    out.mouse = kMouseAway;
  } else if (command == "key") {
    auto first = parse_hex_byte(next_word(rest));
    if (!first) return "bad hex byte";
    out.key = std::string(1, *first);
    if (std::string_view word = next_word(rest); !word.empty()) {
      auto second = parse_hex_byte(word);
      if (!second) return "bad hex byte";
      // A two-byte KeyCode is always 0xFF and an extended code.
      if (*first != kExtendedKey) return "a two-byte key starts with ff";
      out.key.push_back(*second);
    }
    out.kind = ScriptCommand::Kind::key;
  } else if (command == "close") {
    out.kind = ScriptCommand::Kind::close;
  } else if (command.empty()) {
    return "missing command";
  } else {
    return "unknown command \"" + printable(command) + "\"";
  }
  // type and capture have returned by now, since they take the rest of the line as their own.
  if (!trim(rest).empty()) return "unexpected text after the command";
  return std::nullopt;
}

// The presentation step a command takes effect at: the first at or after its time (the first
// step is 10 ms after the start).
std::int64_t step_of(std::int64_t at_ms) {
  // Rounds up: 10 ms gives step 1 and 11 ms gives step 2. Time 0 would give step 0, which never
  // runs, so it is moved to step 1.
  const std::int64_t step = (at_ms + headless::kPresentPeriodMs - 1) / headless::kPresentPeriodMs;
  return step < 1 ? 1 : step;
}

// Has to agree with what the back-end queues for each command: close is two bytes but one key,
// type is one key per character.
std::size_t keys_of(const ScriptCommand& command) {
  switch (command.kind) {
    case ScriptCommand::Kind::key:
    case ScriptCommand::Kind::close:
      return 1;
    case ScriptCommand::Kind::type:
      return command.text.size();
    default:
      return 0;
  }
}

}  // namespace

ParsedScript parse_script(std::string_view script) {
  ParsedScript parsed;
  std::int32_t line_number = 0;
  std::int64_t last_ms = 0;
  // No command's step is -1, so the first command starts a new count.
  std::int64_t keys_step = -1;
  std::size_t keys_at_step = 0;
  while (!script.empty()) {
    ++line_number;
    const std::size_t newline = script.find('\n');
    std::string_view line = script.substr(0, newline);
    // The last line may lack its newline; then everything left is consumed and the loop ends.
    script.remove_prefix(newline == std::string_view::npos ? script.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;

    ScriptCommand command;
    command.line_number = line_number;
    // Gets line rather than content, so that blanks at the end of a type text are kept.
    std::optional<std::string> reason = parse_line(line, command);
    // Equal times are allowed, and such commands keep their order in the script.
    if (!reason && command.at_ms < last_ms) reason = "time goes backwards";
    if (!reason) {
      // The keys of one step all reach the queue before the program reads one: more than it
      // holds would push out the first ones unseen.
      const std::int64_t step = step_of(command.at_ms);
      // Times have been checked not to decrease, so a step once left cannot come back and one
      // counter is enough. Keys at 1 ms and 10 ms count together; one at 11 ms starts again from
      // its own.
      if (step != keys_step) {
        keys_step = step;
        keys_at_step = 0;
      }
      keys_at_step += keys_of(command);
      if (keys_at_step > KeyQueue::kCapacity) {
        reason = "more than " + std::to_string(KeyQueue::kCapacity) +
                 " keys due at one step (the key queue holds " +
                 std::to_string(KeyQueue::kCapacity) + "): give the rest a later time";
      }
    }
    if (reason) {
      parsed.ok = false;
      parsed.error =
          "line " + std::to_string(line_number) + ": \"" + printable(line) + "\": " + *reason;
      // The commands before the bad line are dropped, so a failed parse never yields part of a
      // script.
      parsed.commands.clear();
      return parsed;
    }
    last_ms = command.at_ms;
    parsed.commands.push_back(std::move(command));
  }
  return parsed;
}

// The first line decides whether this is a recording at all; after that the search is for a line
// equal to the end line. Empty text is none, and a first line with no end line after it is
// cut_off.
Recording recording_kind(std::string_view script) {
  std::string_view rest = script;
  bool first = true;
  bool recording = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first && line != kRecordingFirstLine) return Recording::none;
    first = false;
    recording = true;
    if (line == kRecordingEndLine) return Recording::ended;
  }
  return recording ? Recording::cut_off : Recording::none;
}

}  // namespace fp
