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
#include "platform/input/input_recorder.h"
#include "platform/input/record_file.h"
#include "platform/os/console_line.h"
#include "platform/os/host.h"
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
  if (const fs::path script = fp::environment_path("FONTPICK_SCRIPT"); !script.empty()) {
    const fs::path replayed = fs::absolute(script, error);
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
  const fp::ProgramArguments arguments = fp::program_arguments(argc, argv);
  const std::vector<std::string>& words = arguments.words;
  const std::vector<std::string_view> args(words.begin() + (words.empty() ? 0 : 1), words.end());
  const fp::CommandLine line = fp::parse_command_line(args, std::getenv("FONTPICK_SCALE"));
  switch (line.action) {
    case fp::CommandLine::Action::help:
      return print_text(fp::help_text().c_str(), "help text");
    case fp::CommandLine::Action::version:
      return print_text("fontpick " FONTPICK_VERSION "\n", "version");
    case fp::CommandLine::Action::usage_error:
      fp::ConsoleLine()
          .text("fontpick: ")
          .text(line.error)
          .text(" (")
          .text(fp::usage_line())
          .text(")")
          .write();
      return 2;
    case fp::CommandLine::Action::run:
      break;
  }
  // The paths as the host names them: the words' bytes would lose what code page 1251 lacks.
  // The first argument is the program's name.
  const fs::path directory =
      line.directory.empty() ? fs::path() : arguments.path(line.directory_at.word + 1);
  const fs::path record_given =
      line.record_file.empty()
          ? fs::path()
          : arguments.path(line.record_file_at.word + 1, line.record_file_at.from);
  // A relative recording or FONTPICK_SCRIPT is taken from where the program was started; the
  // script's captures are written in DIR, where the program runs.
  fs::path record_path;
  if (!record_given.empty()) {
    std::error_code error;
    record_path = fs::absolute(record_given, error);
    if (error) record_path = record_given;
  }
  if (const fs::path script = fp::environment_path("FONTPICK_SCRIPT");
      !directory.empty() && !script.empty() && !script.is_absolute()) {
    std::error_code error;
    const fs::path full = fs::absolute(script, error);
    if (!error) fp::set_environment_path("FONTPICK_SCRIPT", full);
  }
  // font16, fonts/ and the previewed names are all relative to the working directory.
  if (std::string why; !directory.empty() && !fp::change_directory(directory, why)) {
    fp::ConsoleLine()
        .text("fontpick: cannot use directory ")
        .path(directory)
        .text(": ")
        .reason(why)
        .write();
    return 2;
  }
  std::unique_ptr<fp::RecordFile> record;
  if (!record_path.empty()) {
    if (const std::string why = refused_recording(record_path); !why.empty()) {
      fp::ConsoleLine()
          .text("fontpick: cannot write ")
          .path(record_given)
          .text(": ")
          .reason(why)
          .write();
      return 2;
    }
    record = std::make_unique<fp::RecordFile>(record_path);
  }
  fp::set_display_options({line.scale_auto ? 0 : line.scale, line.fullscreen, line.cp1251_letters});
  fp::record_input(record.get());
  std::optional<std::string> picked;
  int status = fp::run_program(line.pick ? &picked : nullptr);
  if (record != nullptr) {
    // The program ended here, not a signal or a crash: the replay can tell.
    record->write(std::string(fp::kRecordingEndLine) + "\n");
    if (std::string why; !record->finish(why)) {
      fp::ConsoleLine()
          .text("fontpick: the recording ")
          .path(record_given)
          .text(" is incomplete: ")
          .reason(why)
          .write();
      status = 1;
    }
  }
  if (line.pick && status == 0) status = picked ? fp::print_picked_name(*picked, stdout) : 1;
  return status;
}
