// What a back-end (a window, a canvas, or the headless clock) provides to the runtime, and the
// one list the runtime chooses a back-end from. The runtime's core includes only this header;
// each back-end's own files live in platform/backends/<name>/.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fp {

struct Runtime;

class Backend {
 public:
  virtual ~Backend() = default;
  // Brings the screen up (a window, or nothing for headless). false: no window can be had.
  // Called by open_screen with the runtime's screen already allocated.
  virtual bool start(Runtime& rt) = 0;
  // Why the last start() found no window, one phrase for a message; empty when it found one.
  virtual std::string failure() const { return {}; }
  // Stops presentation and closes the window; called before the runtime goes away.
  virtual void stop() = 0;
  virtual void sleep_ms(std::int32_t ms) = 0;
  // After sleep_ms, when the program's frames rest (platform/present/frame_rest.h): sleeps on
  // while rest_goes_on, on the back-end's clock. A back-end that cannot leaves it out.
  virtual void rest_frames(Runtime& /*rt*/) {}
  virtual double now_seconds() = 0;
  // A count that moves with every change to the files (platform/os/file_tree_version.h), where the
  // back-end's platform keeps its files itself; nullopt where other processes change them.
  virtual std::optional<std::uint64_t> file_tree_version() { return std::nullopt; }
  // Before a directory is listed: returns once the files the back-end's host puts in as the
  // program starts are there (the page's stored files, read while the first frames run),
  // sleeping meanwhile. A back-end whose files are there from the start leaves it out.
  virtual void await_placed_files() {}
  // What the screen shows, in words (code page 1251, lines split by '\n'), each time it
  // changes: for a screen reader where the back-end's platform has one.
  virtual void describe(std::string_view /*text*/) {}
};

// One entry of the back-end list (platform/backends/backend_list.cpp). Only the back-ends
// whose platform this build has are in it.
struct BackendEntry {
  std::string_view name;   // what FONTPICK_VIDEO names it by
  std::string_view about;  // a few words for --help: what it shows on
  // Whether this back-end can be taken by default: it has a display to show on.
  bool (*has_display)();
  std::unique_ptr<Backend> (*make)();
};

std::span<const BackendEntry> backend_list();

// The back-end named `name` (nullptr when it is not in the list). An empty name takes the one
// FONTPICK_VIDEO names (refused through refuse_backend_name when it is not in the list), and
// when that is unset or empty, the first back-end that has a display (else the first one, which
// then reports that it has none).
std::unique_ptr<Backend> make_backend(std::string_view name);

// The back-end FONTPICK_VIDEO names is not in the list: says so on stderr, with the names that
// are, and ends the process with status 2 (a usage error, like a malformed script).
[[noreturn]] void refuse_backend_name(std::string_view name);

}  // namespace fp
