#include "platform/os/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/backend.h"
#include "platform/os/listing.h"
#include "platform/runtime.h"

namespace fp {
namespace {

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether this process may write the entry. Root passes every permission check, so for root
// "writable" also needs at least one write bit in the mode: a chmod 0444 file reads as
// read-only to root as well. A read-only file system makes everything read-only.
bool writable(int dir_fd, const char* name, const struct stat& st) {
  if (faccessat(dir_fd, name, W_OK, AT_EACCESS) != 0) return false;
  if (geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return true;
}

// The attribute bits of one entry; -1 when it cannot be examined (it vanished, say).
std::int32_t attributes(int dir_fd, const char* name) {
  struct stat st {};
  // Follow symbolic links (a linked font is a file); a dangling one is seen as itself.
  if (fstatat(dir_fd, name, &st, 0) != 0 && fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return -1;
  }
  std::int32_t attrs = 0;
  if (S_ISDIR(st.st_mode)) {
    attrs |= kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attrs |= kAttrArchive;
  } else {
    attrs |= kAttrSystem;  // FIFOs, sockets, devices, dangling links
  }
  // "." and ".." are plain directories, not hidden ones.
  if (name[0] == '.' && !is_dot_or_dot_dot(name)) attrs |= kAttrHidden;
  if (!writable(dir_fd, name, st)) attrs |= kAttrReadOnly;
  return attrs;
}

}  // namespace

Listing::~Listing() {
  if (dir != nullptr) closedir(static_cast<DIR*>(dir));
}

std::string dir_first(const std::string& pattern, std::int32_t mask) {
  Runtime& rt = runtime();
  if (rt.backend) rt.backend->await_placed_files();
  rt.listing.reset();
  rt.frame_rest.listed = true;  // what a directory holds is not watched

  auto listing = std::make_unique<Listing>();
  const std::size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) {
    listing->directory.push_back('.');
    listing->glob = pattern;
  } else {
    listing->directory = pattern.substr(0, slash == 0 ? 1 : slash);  // "/x" lists the root
    listing->glob = pattern.substr(slash + 1);
  }
  listing->mask = mask;
  listing->dir = opendir(listing->directory.c_str());
  if (listing->dir == nullptr) return {};
  rt.listing = std::move(listing);
  return dir_next();
}

std::string dir_next() {
  Runtime& rt = runtime();
  if (!rt.listing) return {};
  Listing& listing = *rt.listing;
  DIR* dir = static_cast<DIR*>(listing.dir);
  const int fd = dirfd(dir);
  // "*" matches names with a leading dot too: being hidden is an attribute, not a name rule.
  while (const dirent* entry = readdir(dir)) {
    if (fnmatch(listing.glob.c_str(), entry->d_name, 0) != 0) continue;
    const std::int32_t attrs = attributes(fd, entry->d_name);
    if (attrs >= 0 && attributes_pass(attrs, listing.mask)) return entry->d_name;
  }
  rt.listing.reset();  // ran out: closed
  return {};
}

}  // namespace fp
