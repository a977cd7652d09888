// fontpick-make: a font image for fontpick from a font file.
//   fontpick-make FONT [-o OUT] [--bmp 1|4|8] [--first CODE | --chars TEXT] [--rows auto|N]
//                 [--colours FG,BG] [--force]
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/printable.h"
#include "tools/font_image.h"
#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/font_glyphs.h"
#include "tools/fontpick_make/image_bytes.h"
#include "tools/fontpick_make/options.h"
#include "tools/output_file.h"

#ifndef FONTPICK_VERSION
#define FONTPICK_VERSION "unknown"
#endif

namespace {

using fp::make::Options;

constexpr int kCannot = 1;
constexpr int kUsage = 2;

// Carries out one conversion and returns the exit status. The output path is checked before the
// font is opened, so a path that cannot be used is reported without any rendering. Missing glyphs
// and cut ink are only warnings: the image is still written and the status is 0.
int make(const Options& o) {
  // These forms are for messages only; the files are opened by the names as given.
  const std::string font_name = fp::printable(o.font);
  const std::string out_name = fp::printable(o.out);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at OUT counts as not regular and is refused,
  // with --force too, even when it points to a regular file.
  if (lstat(o.out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "fontpick-make: %s exists and is not a regular file: not replaced%s\n",
                 out_name.c_str(),
                 S_ISDIR(st.st_mode) ? " (-o DIR/ writes the font's name into DIR)" : "");
    return kCannot;
  }
  if (!o.force && lstat(o.out.c_str(), &st) == 0) {
    std::fprintf(stderr, "fontpick-make: %s exists (--force replaces it)\n", out_name.c_str());
    return kCannot;
  }
  std::string error;
  const auto font = fp::make::open_font(o.font, error);
  if (!font) {
    std::fprintf(stderr, "fontpick-make: %s %s\n", font_name.c_str(), error.c_str());
    return kCannot;
  }
  const fp::make::CellLayout layout = fp::make::lay_out(*font, o.chars, o.rows);
  const std::string refusal = fp::make::layout_refusal(layout);
  if (!refusal.empty()) {
    const std::string remedy = fp::make::refusal_remedy(layout);
    // The temporary string joined here lives until fprintf returns, so its c_str() stays valid for
    // the call.
    std::fprintf(stderr, "fontpick-make: %s: %s%s\n", font_name.c_str(), refusal.c_str(),
                 remedy.empty() ? "" : (" (" + remedy + ")").c_str());
    return kCannot;
  }
  for (const char32_t c : layout.missing)
    std::fprintf(stderr, "fontpick-make: %s has no glyph for %s; its cell is left blank\n",
                 font_name.c_str(), fp::make::code_name(c).c_str());
  const auto name_cuts = [](const std::vector<char32_t>& cut, const char* where) {
    if (cut.empty()) return;
    std::string list;
    // Each name brings its own leading space, which is why the format below has none before the
    // list.
    for (const char32_t c : cut) list += " " + fp::make::code_name(c);
    std::fprintf(stderr, "fontpick-make: ink outside the cell's 8 %s is left out of%s\n", where,
                 list.c_str());
  };
  name_cuts(layout.cut, "rows");
  name_cuts(layout.cut_columns, "columns");
  const std::vector<std::uint8_t> bytes = fp::make::image_bytes(o, layout);
  // Passes `force` on because OUT may have appeared since the check above; without --force that
  // case comes back as `exists` and gets the same message.
  const fp::WriteOutcome written = fp::write_file_atomically(o.out, bytes, o.force);
  if (written.kind == fp::WriteOutcome::Kind::exists) {
    std::fprintf(stderr, "fontpick-make: %s exists (--force replaces it)\n", out_name.c_str());
    return kCannot;
  }
  if (written.kind == fp::WriteOutcome::Kind::failed) {
    std::fprintf(stderr, "fontpick-make: %s\n", fp::printable(written.error).c_str());
    return kCannot;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped only when there is one; with argc 0 the list is simply empty.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Options options = fp::make::parse_options(args);
  switch (options.action) {
    case Options::Action::help:
      std::fputs(fp::make::help_text().c_str(), stdout);
      // Output to stdout may be buffered, so a write error such as a full disk can show only at
      // the flush; it turns the status into 1.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kCannot;
    case Options::Action::version:
      std::puts("fontpick-make " FONTPICK_VERSION);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kCannot;
    case Options::Action::usage_error:
      // usage_line() is a string_view, which promises no closing zero, so its length is passed
      // along.
      std::fprintf(stderr, "fontpick-make: %s (%.*s)\n", options.error.c_str(),
                   static_cast<int>(fp::make::usage_line().size()), fp::make::usage_line().data());
      return kUsage;
    case Options::Action::make:
      break;
  }
  return make(options);
}
