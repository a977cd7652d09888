/* Preloaded into fontpick-make by its tests (LD_PRELOAD): with FP_SHIM_KILL set, the first
   write to a regular file other than the standard streams stops halfway and the process dies
   by SIGKILL, as a write cut short by the system would; with FP_SHIM_NO_TMPFILE set, open()
   refuses O_TMPFILE as a file system without unnamed files does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*open_fn)(const char*, int, ...);
typedef ssize_t (*write_fn)(int, const void*, size_t);

/* The next definition of `name`, the C library's; dlsym gives it as an object pointer. */
static void* next(const char* name, void* function) {
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(function, &found, sizeof found);
  return found;
}

static int open_as(const char* name, const char* path, int flags, mode_t mode) {
  if (getenv("FP_SHIM_NO_TMPFILE") != NULL && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  open_fn real;
  next(name, &real);
  return real(path, flags, mode);
}

static int takes_mode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

ssize_t write(int fd, const void* bytes, size_t size) {
  write_fn real;
  next("write", &real);
  struct stat st;
  if (getenv("FP_SHIM_KILL") != NULL && fd > 2 && size > 1 && fstat(fd, &st) == 0 &&
      S_ISREG(st.st_mode)) {
    real(fd, bytes, size / 2);
    kill(getpid(), SIGKILL);
  }
  return real(fd, bytes, size);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takes_mode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, unsigned);
    va_end(args);
  }
  return open_as("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takes_mode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, unsigned);
    va_end(args);
  }
  return open_as("open64", path, flags, mode);
}
