/*
 * Turns the command line into one Options value and supplies the usage and help texts.
 * parse_options takes the words in order and stores each option as it comes; checks and defaults
 * that depend on several options wait until the last word is read, so the order of options does
 * not matter to them. An error is returned as a value: usage_error builds a fresh Options holding
 * just the action and the message, and nothing parsed before it survives.
 */
#include "tools/fontpick_make/options.h"

#include <iconv.h>

#include <charconv>
#include <cstring>

#include "platform/text/command_words.h"
#include "tools/font_image.h"

namespace fp::make {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

Options usage_error(std::string message) {
  Options o;
  o.action = Options::Action::usage_error;
  o.error = std::move(message);
  return o;
}

// Only printable ASCII is echoed back; anything else shows as '?'.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

// A whole number in [0, max], decimal or hexadecimal with 0x.
bool parse_number(std::string_view text, std::uint32_t max, std::uint32_t& out) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // Also catches a bare "0x", whose prefix has just been removed.
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
  // from_chars stops at the first character that is no digit, so the end test refuses "12a"; a
  // sign or a leading space fails as well. `out` may already hold a number above `max` when this
  // returns false, so callers use it only on true.
  return ec == std::errc{} && ptr == end && out <= max;
}

// CODE as U+XXXX, 0xXX or decimal.
bool parse_code(std::string_view text, std::uint32_t& out) {
  // The digits after U+ are always hexadecimal, while a bare number is decimal: U+41 is 65, but 41
  // is 41.
  if (text.starts_with("U+") || text.starts_with("u+")) {
    text.remove_prefix(2);
    if (text.empty() || text.starts_with("0x")) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, 16);
    return ec == std::errc{} && ptr == end && out <= kLastCodePoint;
  }
  return parse_number(text, kLastCodePoint, out);
}

}  // namespace

bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  if (text.empty()) return true;
  // Naming the byte order keeps iconv from putting a byte order mark first, and lets the loop
  // below build the same values on any machine.
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv takes a pointer to non-const input, hence the copy.
  std::string in(text);
  // A code point takes at least one byte of UTF-8 and exactly four of UTF-32, so four times the
  // input length is enough.
  std::vector<char> utf32(4 * in.size());
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = utf32.data();
  std::size_t out_left = utf32.size();
  const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  iconv_close(cd);
  // iconv fails on a malformed sequence and on one cut off at the end. The descriptor is closed by
  // then, and `out` is still empty.
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return false;
  const std::size_t count = (utf32.size() - out_left) / 4;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t cp = 0;
    // Goes from the last byte, the most significant one, to the first: 10 04 00 00 becomes 0x0410.
    for (int b = 3; b >= 0; --b)
      cp = cp << 8 | static_cast<unsigned char>(utf32[4 * i + static_cast<std::size_t>(b)]);
    out.push_back(cp);
  }
  return true;
}

// The ".gz" goes first, so that the extension under it can go too: "fonts/a.psf.gz" becomes
// "a.fnt". `directory` is put in front as it is, so it has to end in '/' already.
std::string default_output(const std::string& font, bool bmp, const std::string& directory) {
  std::string name =
      font.substr(font.find_last_of('/') == std::string::npos ? 0 : font.find_last_of('/') + 1);
  if (name.ends_with(".gz")) name.resize(name.size() - 3);
  // A dot at the very start is no extension: ".myfont" becomes ".myfont.fnt".
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.resize(dot);
  // Reached when FONT ends in '/' or its name is just ".gz".
  if (name.empty()) name = "font";
  return directory + name + (bmp ? ".bmp" : ".fnt");
}

Options parse_options(std::span<const std::string_view> args) {
  Options o;
  bool first_given = false;
  bool chars_given = false;
  std::uint32_t first = kDefaultFirst;
  CommandWords words(args);
  while (words.next()) {
    const std::string_view arg = words.word();
    if (words.is_option()) {
      const std::string_view name = words.name();
      const bool has_value = words.has_value();
      std::string_view value;
      const auto take_value = [&] { return words.take_value(value); };
      // The tests of has_value() make a flag that carries a value fall through to the
      // unknown-option error. --help and --version return at once, so the words after them are not
      // checked.
      if ((name == "--help" || name == "-h") && !has_value) {
        o.action = Options::Action::help;
        return o;
      } else if (name == "--version" && !has_value) {
        o.action = Options::Action::version;
        return o;
      } else if (name == "--force" && !has_value) {
        o.force = true;
      } else if (name == "-o" || name == "--output") {
        if (!take_value() || value.empty())
          return usage_error(std::string(name) + " needs a file name");
        o.out = value;
      } else if (name == "--bmp") {
        if (!take_value() || (value != "1" && value != "4" && value != "8"))
          return usage_error("--bmp takes 1, 4 or 8 (bits per pixel)");
        o.bmp_bits = value[0] - '0';
      } else if (name == "--first") {
        // The last cell's code point has to exist as well: 0x10FFC0 + 63 is exactly 0x10FFFF. The
        // parse runs first, since the sum needs its result.
        if (!take_value() || !parse_code(value, first) || first + kCellCount - 1 > kLastCodePoint)
          return usage_error("--first takes a code point (U+0041, 0x41 or 65) up to U+10FFC0");
        first_given = true;
      } else if (name == "--chars") {
        if (!take_value() || value.empty()) return usage_error("--chars needs text");
        // decode_utf8 clears its output, so a repeated --chars replaces the earlier text instead
        // of adding to it.
        if (!decode_utf8(value, o.chars)) return usage_error("--chars is not UTF-8 text");
        if (o.chars.size() > static_cast<std::size_t>(kCellCount))
          return usage_error("--chars holds " + std::to_string(o.chars.size()) +
                             " characters; a font image holds " + std::to_string(kCellCount));
        chars_given = true;
      } else if (name == "--rows") {
        std::uint32_t row = 0;
        if (take_value() && value == "auto") {
          o.rows.kind = RowChoice::Kind::most_ink;
        } else if (!value.empty() && parse_number(value, kLastRow, row)) {
          o.rows = {RowChoice::Kind::from_row, static_cast<int>(row)};
        } else {
          return usage_error("--rows takes auto or a row 0-" + std::to_string(kLastRow));
        }
      } else if (name == "--colours") {
        std::uint32_t ink = 0;
        std::uint32_t paper = 0;
        const auto comma = take_value() ? value.find(',') : std::string_view::npos;
        // The missing comma is tested first, because npos + 1 is 0 and substr would then give the
        // whole text. "15,0" sets ink 15 and paper 0; "15," fails on its empty half and "1,2,3" on
        // the second comma.
        if (comma == std::string_view::npos || !parse_number(value.substr(0, comma), 255, ink) ||
            !parse_number(value.substr(comma + 1), 255, paper))
          return usage_error("--colours takes two palette indices 0-255, FG,BG");
        // Lets the --bmp 1 default below tell an explicit 15,0 from the same values left unset.
        o.colours_given = true;
        o.ink = static_cast<std::uint8_t>(ink);
        o.paper = static_cast<std::uint8_t>(paper);
      } else {
        return usage_error("unknown option '" + shown(arg) + "'");
      }
      continue;
    }
    if (!o.font.empty()) return usage_error("more than one font given");
    if (arg.empty()) return usage_error("the font's name is empty");
    o.font = arg;
  }
  if (o.font.empty()) return usage_error("no font given");
  if (first_given && chars_given) return usage_error("--first and --chars exclude each other");
  // Waits until here because --bmp and --colours may come in either order. The default colours, 15
  // and 0, pass.
  if (o.bmp_bits == 4 && (o.ink > 15 || o.paper > 15))
    return usage_error("--bmp 4 holds the palette indices 0-15 only");
  if (o.bmp_bits == 1 && !o.colours_given) {
    o.ink = 1;  // the default table's own entries 0 and 1: blue on black
    o.paper = 0;
  }
  // `first` is --first's code or the default: 0x20 fills the cells with U+0020 to U+005F. With
  // --chars the list stays as given and may be shorter than the picture's cells.
  if (!chars_given)
    for (int c = 0; c < kCellCount; ++c)
      o.chars.push_back(static_cast<char32_t>(first) + static_cast<char32_t>(c));
  // o.out is either empty or a directory ending in '/' here, so it can serve as the prefix of the
  // derived name.
  if (o.out.empty() || o.out.ends_with('/')) o.out = default_output(o.font, o.bmp_bits != 0, o.out);
  return o;
}

std::string_view usage_line() {
  return "usage: fontpick-make FONT [-o OUT] [--bmp 1|4|8] [--first CODE | --chars TEXT] "
         "[--rows auto|N] [--colours FG,BG] [--force]";
}

std::string help_text() {
  std::string text;
  // Starts with the same line that usage errors print, so the two cannot drift apart.
  text += usage_line();
  text += R"(

Make a font image for fontpick from a font: 64 glyphs of 8 x 8 pixels side by side in rows
1-8 of a 512 x 9 picture, row 0 the header row (the cells' codes in code page 1251, where
they have them). FONT is a console font (PSF1 or PSF2, plain or gzip), a BDF, PCF, Windows
.fon or .fnt, or GNU Unifont .hex bitmap font, or a TrueType or OpenType outline font.
Bitmap fonts are taken as they are: a glyph is centred in its cell by its ink, ink wider
than 8 pixels is cut at both sides, and a font whose capitals are taller than 8 rows is
refused unless --rows chooses its rows. Outline fonts are rendered without anti-aliasing at
the largest size at which the capitals A-Z and the descenders of g, j, p, q, y fit the 8
rows together and every glyph's ink fits 8 columns. A glyph the font lacks is left blank,
and ink a cell cannot hold left out; both are named on stderr.

Options:
  -o, --output OUT  the file to write (default: FONT's name with .fnt, or .bmp with
                    --bmp, in the current directory; OUT ending in / puts that name in
                    the directory OUT); an existing OUT is left alone
  --force           replace an existing OUT
  --bmp 1|4|8       write a BMP of 1, 4 or 8 bits per pixel instead of a block file; its
                    colour table holds the default palette's entries, so previewing it
                    recolours nothing (with --bmp 1 entries 0 and 1: blue on black)
  --first CODE      the cells hold CODE and the 63 code points after it (U+0041, 0x41 or
                    65; default U+0020, so the cells hold U+0020-U+005F)
  --chars TEXT      the cells hold the characters of TEXT (UTF-8, at most 64), the rest
                    blank
  --rows auto|N     which 8 rows of a bitmap font the cells hold: auto keeps the
                    capitals whole where they fit, else the 8 rows with the most ink; N the
                    8 rows from row N of the font's line down (0 its top row)
  --colours FG,BG   the glyphs' ink and background as palette indices (default 15,0); with
                    --bmp 1 the two table entries take these colours of the default palette
  --help            print this text and exit
  --version         print the version and exit

Exit status: 0 written; 1 the font cannot be read or used, or OUT cannot be written or
exists; 2 a usage error.
)";
  return text;
}

}  // namespace fp::make
