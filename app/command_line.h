// The command line: fontpick [OPTIONS] [DIR]. Without arguments the program runs exactly as it
// always has; no option changes a pixel unless it says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fp {

inline constexpr std::int32_t kMaxScale = 8;

// Where a value stands on the command line: its argument (0 the first after the program's
// name) and its first character there, so that the host can take the path from its own form of
// the word (on Windows the UTF-16 one, which keeps what code page 1251 lacks).
struct ArgumentPlace {
  std::size_t word = 0;
  std::size_t from = 0;
};

struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  // usage_error: what was wrong, one short phrase, in the program's bytes as given (the
  // console line that prints it escapes what must not reach a terminal).
  std::string error;
  std::string directory;  // the working directory to change into; empty: stay where we are
  ArgumentPlace directory_at;
  // Each screen pixel shown as a scale x scale block; 0 with scale_auto: the largest that fits.
  std::int32_t scale = 1;
  bool scale_auto = false;
  bool fullscreen = false;
  bool cp1251_letters = false;  // --keys cp1251: Cyrillic letters are typed, in code page 1251
  std::string record_file;  // where to write the window's input as a script; empty: nowhere
  ArgumentPlace record_file_at;
  bool pick = false;  // --pick: the dialog's first confirm prints the name and ends the run
};

// args are the arguments after the program name; scale_env is FONTPICK_SCALE's value (nullptr
// when unset), read only when no --scale is given and never for --help or --version.
CommandLine parse_command_line(std::span<const std::string_view> args, const char* scale_env);

// The one-line usage summary and the whole --help text.
std::string_view usage_line();
std::string help_text();

}  // namespace fp
