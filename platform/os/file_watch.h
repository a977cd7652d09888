// The files the program's last frame looked at, watched so that a resting sleep
// (platform/present/frame_rest.h) ends as soon as one of them changes: the next frame then
// sees the change when the literal loop's would have. A name is watched from before its look,
// so no change after the look goes unseen. Only what the watch can see surely is watched: a
// bare name (no directory part) in a directory on a local file system, not a symbolic link;
// a frame that looked at any other name does not rest. In the browser every name is watched
// through the page's count of changes to its files. One form per system; where a form has no
// watch, no frame that looked at a file rests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// At most this many names are watched at once; a frame that looks at more does not rest.
inline constexpr std::size_t kMostWatchedNames = 8;

class FileWatch {
 public:
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Called before name is looked at (a stat, an open) in the current frame.
  void before_look(std::string_view name);
  // At the frame's end: whether every name it looked at is watched and none changed since its
  // watch began. Names the frame did not look at are no longer watched.
  bool frame_ends_quiet();
  // Readable when a watched file may have changed; -1 when nothing is watched.
  int descriptor() const;
  // After descriptor() turned readable: whether a watched name really changed (then every
  // watch is dropped, and the next frame's looks begin them again).
  bool changed();

 private:
  struct Watched {
    std::string name;
    int file = -1;  // the file's own watch, while the name names one
    bool looked = false;
  };
  bool watch(Watched& w);
  void drop_all();
  // Reads what waits on the descriptor: whether any of it concerns a watched name.
  bool take_events();

  // The inotify form's (unused where the page's count stands in for them).
  [[maybe_unused]] int fd_ = -1;
  [[maybe_unused]] int directory_ = -1;  // the working directory's watch
  std::vector<Watched> names_;
  bool unwatchable_ = false;  // the frame looked at a name that cannot be watched
  // The browser's form watches through the page's count of changes instead (unused elsewhere).
  [[maybe_unused]] std::optional<std::uint64_t> count_at_watch_;
  [[maybe_unused]] bool looked_ = false;  // the frame looked at a name
};

}  // namespace fp
