#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/picked_name.h"
#include "platform/host.h"
#include "platform/input_recorder.h"
#include "platform/printable.h"
#include "platform/screen.h"

#ifndef FONTPICK_VERSION
#define FONTPICK_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> words = fp::program_arguments(argc, argv);
  const std::vector<std::string_view> args(words.begin() + (words.empty() ? 0 : 1), words.end());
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
  // A relative recording or FONTPICK_SCRIPT is taken from where the program was started; the
  // script's captures are written in DIR, where the program runs.
  std::filesystem::path record_path;
  if (!line.record_file.empty()) {
    std::error_code error;
    record_path = std::filesystem::absolute(fp::host_path(line.record_file), error);
    if (error) record_path = fp::host_path(line.record_file);
  }
  if (const char* script = std::getenv("FONTPICK_SCRIPT");
      !line.directory.empty() && script != nullptr && *script != '\0' && *script != '/') {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(fp::host_path(script), error);
    if (!error) fp::set_environment("FONTPICK_SCRIPT", fp::host_path_bytes(full));
  }
  // font16, fonts/ and the previewed names are all relative to the working directory.
  if (std::string why; !line.directory.empty() && !fp::change_directory(line.directory, why)) {
    std::fprintf(stderr, "fontpick: cannot use directory %s: %s\n",
                 fp::printable(line.directory).c_str(), why.c_str());
    return 2;
  }
  std::FILE* record = nullptr;
  if (!record_path.empty()) {
    record = fp::open_for_writing(record_path);
    if (record == nullptr) {
      std::fprintf(stderr, "fontpick: cannot write %s: %s\n",
                   fp::printable(line.record_file).c_str(), std::strerror(errno));
      return 2;
    }
  }
  fp::set_display_options({line.scale_auto ? 0 : line.scale, line.fullscreen});
  fp::record_input(record);
  std::optional<std::string> picked;
  if (line.pick) std::setlocale(LC_CTYPE, "");  // the name is printed in the terminal's encoding
  int status = fp::run_program(line.pick ? &picked : nullptr);
  if (record != nullptr) {
    const bool written = std::ferror(record) == 0;
    if (std::fclose(record) != 0 || !written) {
      std::fprintf(stderr, "fontpick: the recording %s is incomplete: writing it failed\n",
                   fp::printable(line.record_file).c_str());
      status = 1;
    }
  }
  if (line.pick && status == 0) status = picked ? fp::print_picked_name(*picked, stdout) : 1;
  return status;
}
