#include "platform/record_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fp {
namespace {

constexpr int kPollMs = 50;  // how often a writer waiting on a stalled reader looks at the time

}  // namespace

RecordFile::RecordFile(std::filesystem::path path) : path_(std::move(path)) {}

RecordFile::~RecordFile() {
  std::string why;
  finish(why);
}

void RecordFile::open() {
  std::lock_guard lock(mutex_);
  if (opened_) return;
  opened_ = true;
  // Non-blocking: a FIFO without a reader fails at once rather than holding up start-up, and a
  // full pipe makes the writer wait in poll, where it can give up.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    lost_ = true;
    error_ = std::strerror(errno);
    waiting_.clear();
    return;
  }
#if defined(__EMSCRIPTEN__)
  // The page's only thread: written at once; a browser's files never stall.
  std::string chunk = std::move(waiting_);
  waiting_.clear();
  std::unique_lock relock(mutex_, std::adopt_lock);
  write_out(chunk, relock);
  relock.release();
#else
  writer_ = std::thread([this] { run(); });
#endif
}

void RecordFile::write(std::string_view text) {
  std::unique_lock lock(mutex_);
  if (lost_ || stopping_) return;
  // The chunk the writer has already taken is not counted.
  if (waiting_.size() + text.size() > kMaxWaitingBytes) {
    lost_ = true;
    error_ = "its reader fell more than 16 MiB behind";
    waiting_.clear();
    return;
  }
  waiting_ += text;
#if defined(__EMSCRIPTEN__)
  if (opened_) {
    std::string chunk = std::move(waiting_);
    waiting_.clear();
    write_out(chunk, lock);
  }
#else
  if (opened_) wake_.notify_one();
#endif
}

void RecordFile::run() {
  // A reader that closes its end must not end the program with SIGPIPE: write reports EPIPE.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  std::unique_lock lock(mutex_);
  std::string chunk;
  for (;;) {
    wake_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty() || lost_) return;  // finishing with everything written, or given up
    chunk = std::move(waiting_);
    waiting_.clear();
    if (!write_out(chunk, lock)) return;
  }
}

// Called and returning with lock held; writes without it.
bool RecordFile::write_out(std::string& chunk, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::size_t done = 0;
  std::string error;
  while (done < chunk.size()) {
    const ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd watched{fd_, POLLOUT, 0};
      poll(&watched, 1, kPollMs);
      lock.lock();
      const bool give_up = stopping_ && std::chrono::steady_clock::now() >= give_up_;
      lock.unlock();
      if (!give_up) continue;
      error = "its reader stopped taking it";
    } else {
      error = n < 0 ? std::strerror(errno) : "nothing could be written";
    }
    break;
  }
  lock.lock();
  if (done == chunk.size()) return true;
  lost_ = true;
  error_ = error;
  waiting_.clear();
  return false;
}

bool RecordFile::finish(std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (!finished_) {
      stopping_ = true;
      give_up_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
    }
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  std::lock_guard lock(mutex_);
  if (!finished_) {
    finished_ = true;
    if (fd_ >= 0 && ::close(fd_) != 0 && !lost_) {
      lost_ = true;
      error_ = std::strerror(errno);
    }
    fd_ = -1;
  }
  if (lost_) why = error_;
  return !lost_;
}

}  // namespace fp
