#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/screen.h"

#ifndef FONTPICK_VERSION
#define FONTPICK_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const fp::CommandLine line = fp::parse_command_line(args, std::getenv("FONTPICK_SCALE"));
  switch (line.action) {
    case fp::CommandLine::Action::help:
      std::fputs(fp::help_text().c_str(), stdout);
      return 0;
    case fp::CommandLine::Action::version:
      std::puts("fontpick " FONTPICK_VERSION);
      return 0;
    case fp::CommandLine::Action::usage_error:
      std::fprintf(stderr, "fontpick: %s (%.*s)\n", line.error.c_str(),
                   static_cast<int>(fp::usage_line().size()), fp::usage_line().data());
      return 2;
    case fp::CommandLine::Action::run:
      break;
  }
  // font16, fonts/ and the previewed names are all relative to the working directory.
  if (!line.directory.empty() && chdir(line.directory.c_str()) != 0) {
    std::fprintf(stderr, "fontpick: cannot use directory %s: %s\n", line.directory.c_str(),
                 std::strerror(errno));
    return 2;
  }
  fp::set_display_options({line.scale_auto ? 0 : line.scale, line.fullscreen});
  return fp::run_program();
}
