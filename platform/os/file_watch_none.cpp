// Where the system gives no watch (Windows): a frame that looked at a file never rests.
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
  unwatchable_ = true;
}
bool FileWatch::frame_ends_quiet() {
  const bool quiet = !unwatchable_;
  unwatchable_ = false;
  return quiet;
}
bool FileWatch::changed() {
  return false;
}
void FileWatch::drop_all() {}
bool FileWatch::take_events() {
  return false;
}

}  // namespace fp
