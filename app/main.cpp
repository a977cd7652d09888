#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/picked_name.h"
#include "platform/os/host.h"
#include "platform/input/input_recorder.h"
#include "platform/text/printable.h"
#include "platform/input/record_file.h"
#include "platform/screen.h"

#ifndef FONTPICK_VERSION
#define FONTPICK_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

// Why FILE cannot take a recording, checked before anything starts and without touching the
// file (it is opened only once the window is open); empty: it can. The script being replayed
// is refused, which the recording would overwrite before it is read.
std::string refused_recording(const fs::path& file) {
  std::error_code error;
  const char* script = std::getenv("FONTPICK_SCRIPT");
  if (script != nullptr && *script != '\0') {
    const fs::path replayed = fs::absolute(fp::host_path(script), error);
    if (!error && (fs::equivalent(file, replayed, error) ||
                   file.lexically_normal() == replayed.lexically_normal()))
      return "it is FONTPICK_SCRIPT, the script being replayed";
  }
  return fp::write_refusal(file);
}

// --help and --version: the text on stdout, and a failure to write it (a full disk, a closed
// pipe) told in one line with status 1 rather than a silent success.
int print_text(const char* text, const char* what) {
  errno = 0;
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  if (written && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "fontpick: cannot write the %s: %s\n", what,
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = fp::program_arguments(argc, argv);
  const std::vector<std::string_view> args(words.begin() + (words.empty() ? 0 : 1), words.end());
  const fp::CommandLine line = fp::parse_command_line(args, std::getenv("FONTPICK_SCALE"));
  switch (line.action) {
    case fp::CommandLine::Action::help:
      return print_text(fp::help_text().c_str(), "help text");
    case fp::CommandLine::Action::version:
      return print_text("fontpick " FONTPICK_VERSION "\n", "version");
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
  std::unique_ptr<fp::RecordFile> record;
  if (!record_path.empty()) {
    if (const std::string why = refused_recording(record_path); !why.empty()) {
      std::fprintf(stderr, "fontpick: cannot write %s: %s\n",
                   fp::printable(line.record_file).c_str(), why.c_str());
      return 2;
    }
    record = std::make_unique<fp::RecordFile>(record_path);
  }
  fp::set_display_options({line.scale_auto ? 0 : line.scale, line.fullscreen});
  fp::record_input(record.get());
  std::optional<std::string> picked;
  int status = fp::run_program(line.pick ? &picked : nullptr);
  if (record != nullptr) {
    if (std::string why; !record->finish(why)) {
      std::fprintf(stderr, "fontpick: the recording %s is incomplete: %s\n",
                   fp::printable(line.record_file).c_str(), fp::printable(why).c_str());
      status = 1;
    }
  }
  if (line.pick && status == 0) status = picked ? fp::print_picked_name(*picked, stdout) : 1;
  return status;
}
