// The browser's form: the page's files live in the page's own memory, and every change to them,
// the program's or the page's script's, moves the page's count (platform/os/file_tree_version.h).
// A watch is the count when it began: any change to any file counts as a change to the watched
// names (the page's script changes files rarely: a file added or removed). Every name can be
// watched this way; a change also ends a rest under way (the page's file_tree_library.js), and
// changed() tells it from the other wakes.
#include "platform/os/file_tree_version.h"
#include "platform/os/file_watch.h"

namespace fp {

FileWatch::FileWatch() = default;
FileWatch::~FileWatch() = default;

int FileWatch::descriptor() const {
  return -1;
}

bool FileWatch::watch(Watched&) {
  return false;
}

void FileWatch::before_look(std::string_view) {
  const std::optional<std::uint64_t> count = file_tree_version();
  if (!count) {
    unwatchable_ = true;
    return;
  }
  if (!count_at_watch_) count_at_watch_ = *count;
  looked_ = true;
}

bool FileWatch::frame_ends_quiet() {
  const bool changed_since = take_events();
  const bool quiet = !unwatchable_ && !changed_since;
  unwatchable_ = false;
  // A change, or a frame that looked at nothing: the next look begins the watch again.
  if (changed_since || !looked_) drop_all();
  looked_ = false;
  return quiet;
}

bool FileWatch::changed() {
  if (!take_events()) return false;
  drop_all();
  return true;
}

void FileWatch::drop_all() {
  count_at_watch_.reset();
}

bool FileWatch::take_events() {
  if (!count_at_watch_) return false;
  return file_tree_version() != count_at_watch_;
}

}  // namespace fp
