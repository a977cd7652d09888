#include "platform/os/file_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <sys/vfs.h>

#include "platform/os/watched_file_system.h"

namespace fp {

namespace {

// The directory's watch sees a name come, go or be renamed over; the file's own watch what
// gives the file other bytes or another stamp. (Writes to the directory's other files, a log
// say, are not even told.)
constexpr std::uint32_t kDirectoryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// Where the kernel tells every change at once (a network file system changes behind it).
bool on_local_file_system(const char* path) {
  struct statfs fs {};
  return ::statfs(path, &fs) == 0 &&
         kernel_sees_every_change(static_cast<unsigned long>(fs.f_type));
}

}  // namespace

FileWatch::FileWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) ::close(fd_);
}

int FileWatch::descriptor() const {
  return names_.empty() ? -1 : fd_;
}

bool FileWatch::watch(Watched& w) {
  if (directory_ < 0) {
    if (!on_local_file_system(".")) return false;
    directory_ = ::inotify_add_watch(fd_, ".", kDirectoryEvents | IN_ONLYDIR);
    if (directory_ < 0) return false;
  }
  struct stat st {};
  if (::lstat(w.name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return false;
    // Its other names (hard links) are written without the directory seeing it.
    w.file = ::inotify_add_watch(fd_, w.name.c_str(), kFileEvents | IN_DONT_FOLLOW);
    if (w.file < 0) return false;
  }
  // A name that names nothing yet is seen by the directory's watch when it comes.
  return true;
}

void FileWatch::before_look(std::string_view name) {
  if (fd_ < 0 || name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos || name == "." || name == "..") {
    unwatchable_ = true;
    return;
  }
  for (Watched& w : names_) {
    if (w.name == name) {
      w.looked = true;
      return;
    }
  }
  if (names_.size() >= kMostWatchedNames) {
    unwatchable_ = true;
    return;
  }
  names_.push_back({std::string(name), -1, true});
  if (!watch(names_.back())) unwatchable_ = true;
}

bool FileWatch::frame_ends_quiet() {
  const bool changed_since = fd_ >= 0 && !names_.empty() && take_events();
  bool quiet = !unwatchable_ && !changed_since;
  unwatchable_ = false;
  if (changed_since) {
    drop_all();
    return false;
  }
  for (auto it = names_.begin(); it != names_.end();) {
    if (it->looked) {
      it->looked = false;
      ++it;
      continue;
    }
    if (it->file >= 0) ::inotify_rm_watch(fd_, it->file);
    it = names_.erase(it);
  }
  if (names_.empty() && directory_ >= 0) {
    ::inotify_rm_watch(fd_, directory_);
    directory_ = -1;
  }
  return quiet;
}

bool FileWatch::changed() {
  if (fd_ < 0 || !take_events()) return false;
  drop_all();
  return true;
}

void FileWatch::drop_all() {
  for (const Watched& w : names_)
    if (w.file >= 0) ::inotify_rm_watch(fd_, w.file);
  names_.clear();
  if (directory_ >= 0) ::inotify_rm_watch(fd_, directory_);
  directory_ = -1;
  // What the removals queued (IN_IGNORED) says nothing; anything later comes from watches that
  // are gone, and take_events passes over it.
  std::array<char, 4096> buffer;
  if (::read(fd_, buffer.data(), buffer.size()) < 0) return;
}

bool FileWatch::take_events() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool relevant = false;
  // One read at most: what comes meanwhile is told by the descriptor again.
  ssize_t got = -1;
  do {
    got = ::read(fd_, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof(inotify_event);
      // The kernel hands out whole events; a name past what was read is never looked at.
      if (static_cast<ssize_t>(event.len) > got - at - static_cast<ssize_t>(sizeof event)) break;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      const int wd = event.wd;  // a lambda may not capture a struct with a flexible array
      if (event.mask & IN_Q_OVERFLOW) {
        relevant = true;  // events were lost
      } else if (event.wd == directory_ && event.len > 0) {
        // Of the directory's entries only the watched names count.
        const std::string_view entry(name, strnlen(name, event.len));
        relevant = relevant || std::any_of(names_.begin(), names_.end(),
                                           [&](const Watched& w) { return w.name == entry; });
      } else if (event.wd == directory_) {
        // The directory itself went away or was moved.
        relevant = relevant || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
      } else if (std::any_of(names_.begin(), names_.end(),
                             [wd](const Watched& w) { return w.file == wd; })) {
        relevant = true;  // a watched file's own change
      }
      // Anything else comes from a watch already dropped.
    }
  }
  return relevant;
}

}  // namespace fp
