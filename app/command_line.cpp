/*
 * Turns the argument words and the environment's scale default into one CommandLine, and builds
 * the usage and help texts. The parser walks the words once, left to right, writing accepted
 * settings into a single result, so a repeated option overrides its earlier use. The first bad
 * word replaces that result with a fresh one carrying just the error. Nothing here prints or
 * exits: the caller acts on the action field.
 */
#include "app/command_line.h"

#include <charconv>

#include "platform/backend.h"
#include "platform/text/command_words.h"

namespace fp {
namespace {

// "auto" or a whole number 1..kMaxScale; false for anything else.
bool parse_scale(std::string_view text, CommandLine& out) {
  if (text == "auto") {
    out.scale_auto = true;
    out.scale = 0;
    return true;
  }
  std::int32_t value = 0;
  // from_chars stops at the first character that is not part of the number, so "4x" leaves ptr
  // short of end and is refused; an empty text, "+4" and a number too large for 32 bits come back
  // as an error code. On refusal out is left untouched.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || value < 1 || value > kMaxScale) return false;
  // Cleared so that "--scale auto --scale 2" ends as a plain 2.
  out.scale_auto = false;
  out.scale = value;
  return true;
}

// Starts from a default CommandLine, so settings gathered before the error are dropped.
CommandLine usage_error(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::usage_error;
  result.error = std::move(message);
  return result;
}

std::string bad_scale(std::string_view where, std::string_view value) {
  return std::string(where) + " takes auto or a whole number from 1 to " +
         std::to_string(kMaxScale) + ", not '" + std::string(value) + "'";
}

}  // namespace

// Words are judged in order: "--bad --help" reports the unknown option, while "--help --bad" shows
// the help, because that return leaves the rest unread.
CommandLine parse_command_line(std::span<const std::string_view> args, const char* scale_env) {
  CommandLine result;
  // Needed because the default scale of 1 looks the same as an explicit "--scale 1".
  bool scale_given = false;
  CommandWords words(args);
  while (words.next()) {
    const std::string_view arg = words.word();
    if (words.is_option()) {
      const std::string_view name = words.name();
      const bool has_value = words.has_value();
      std::string_view value;
      const auto take_value = [&] { return words.take_value(value); };
      // A flag given with a value matches none of these branches and ends up as an unknown option.
      if ((name == "--help" || name == "-h") && !has_value) {
        result.action = CommandLine::Action::help;
        return result;
      } else if (name == "--version" && !has_value) {
        result.action = CommandLine::Action::version;
        return result;
      } else if (name == "--pick" && !has_value) {
        result.pick = true;
      } else if (name == "--fullscreen" && !has_value) {
        result.fullscreen = true;
      } else if (name == "--scale") {
        if (!take_value()) return usage_error("--scale needs a value");
        if (!parse_scale(value, result)) return usage_error(bad_scale("--scale", value));
        scale_given = true;
      } else if (name == "--keys") {
        if (!take_value()) return usage_error("--keys needs a value");
        if (value != "cp437" && value != "cp1251")
          return usage_error("--keys takes cp437 or cp1251, not '" + std::string(value) + "'");
        result.cp1251_letters = value == "cp1251";
      } else if (name == "--record") {
        // Where the file name starts in its word: 9 when it shares the word with the option (eight
        // characters of --record and one separator), 0 when it is a word of its own.
        const std::size_t from = has_value ? name.size() + 1 : 0;
        // An empty name must be refused, since an empty record_file means that nothing is
        // recorded.
        if (!take_value() || value.empty()) return usage_error("--record needs a file name");
        result.record_file = value;
        // Read after take_value, so that the index is that of the word holding the value.
        result.record_file_at = {words.index(), from};
      } else {
        return usage_error("unknown option '" + std::string(arg) + "'");
      }
      continue;
    }
    // A non-empty directory doubles as the mark that one was given, which holds because the next
    // check refuses an empty one.
    if (!result.directory.empty()) return usage_error("more than one directory given");
    if (arg.empty()) return usage_error("the directory name is empty");
    result.directory = arg;
    result.directory_at = {words.index(), 0};
  }
  // Only a default for --scale: a bad value in it cannot spoil a run that gives the option.
  if (!scale_given && scale_env != nullptr && *scale_env != '\0' && !parse_scale(scale_env, result))
    return usage_error(bad_scale("FONTPICK_SCALE", scale_env));
  return result;
}

// Holds no newline: the caller's error message puts it in parentheses within one line.
std::string_view usage_line() {
  return "usage: fontpick [--scale N|auto] [--fullscreen] [--keys PAGE] [--record FILE] [--pick] "
         "[DIR]";
}

namespace {

// The FONTPICK_VIDEO entry, from the back-ends this build has, wrapped under its column.
std::string video_help() {
  constexpr std::string_view kIndent = "                   ";
  constexpr std::size_t kWidth = 92;
  std::string words = "the back-end:";
  const auto list = backend_list();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Three back-ends read "a, b or c", two "a or b", and a single one stands alone.
    words += i == 0 ? " " : i + 1 == list.size() ? " or " : ", ";
    words += std::string(list[i].name) + " (" + std::string(list[i].about) + ")";
  }
  words += "; unset, the first that has a display";
  // This heading must be as wide as kIndent, 19 characters: a column equal to the indent is how
  // the loop below knows that a line has no word yet.
  std::string text = "  FONTPICK_VIDEO   ";
  std::size_t column = text.size();
  std::size_t at = 0;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string_view word(words.data() + at, end - at);
    // The 1 is the joining space: at column 85 a word of 6 ends at 92 and stays, one of 7 wraps. A
    // word too long for any line still goes out, alone on its line, because a fresh line never
    // wraps again.
    if (column > kIndent.size() && column + 1 + word.size() > kWidth) {
      text += "\n";
      text += kIndent;
      column = kIndent.size();
    } else if (column > kIndent.size()) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    // Steps over the space; after the last word this lies past the end and stops the loop.
    at = end + 1;
  }
  return text + "\n";
}

}  // namespace

std::string help_text() {
  std::string text;
  text += usage_line();
  // The literal's leading newline ends the usage line. Its "1 to 8" is fixed text and has to
  // follow kMaxScale.
  text += R"(

Browse font images: a 640 x 480 window with the buttons Open and Save, each of which opens a
file dialog that lists DIR/fonts and previews the named font image. Neither button writes
anything. DIR (default: the current directory) is where font16 (the caption font) and fonts/
are read from; a name picked from the list is opened beside fonts/, so type fonts/NAME for a
file that lies only inside it.

Options:
  --scale N|auto   show each screen pixel as an N x N block (N = 1 to 8); auto takes the
                   largest factor whose window fits the display's usable area, counted in
                   the display's own pixels on a high-density desktop
  --fullscreen     fill the display: the picture at the largest whole factor that fits (at
                   most N with --scale N), centred on black borders
  --keys PAGE      cp1251: the letters code page 437 lacks and code page 1251 has (Cyrillic)
                   are typed as their code-page-1251 bytes; cp437, the default: they are not
  --record FILE    write the window's input to FILE as a headless script that replays it
                   (FONTPICK_VIDEO=headless FONTPICK_SCRIPT=FILE fontpick, in the same DIR)
  --pick           a picker for scripts: the dialog's first confirm prints the name in
                   its text field on stdout, as the bytes that open the file, and exits 0;
                   Cancel or Esc, in the dialog or on the main screen, exits 1 silently
  --help           print this text and exit
  --version        print the version and exit

Environment:
  FONTPICK_SCALE   the default for --scale
)";
  text += video_help();
  text += R"(  FONTPICK_SCRIPT  with FONTPICK_VIDEO=headless: a script of timed input and captures
                   (captures are N times the size under --scale N)

Keys: Esc closes the dialog and, on the main screen, ends the program; Enter does nothing;
the window's close button is ignored. In the text field: characters insert at the cursor
(those of code page 437: Cyrillic letters are not typed unless --keys cp1251 is given),
Backspace and Delete erase, Left, Right, Home and End move the cursor; Tab, Up, Down, PgUp,
PgDn, Insert and keypad 5 do nothing; any other key without a character (F1, Ctrl+Left)
goes in as two bytes.
)";
  return text;
}

}  // namespace fp
