/*
 * Collects text in waiting_ under mutex_ and hands it to the output in chunks. Text written before
 * open() just waits; after it, run() takes chunks on its own thread, or under Emscripten the
 * caller writes them directly. finish() sets the deadline, joins the writer, closes the output and
 * reports the first failure that stuck in lost_ and error_.
 */
#include "platform/input/record_file.h"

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
  if (!out_.open(path_, error_)) {
    lost_ = true;
    waiting_.clear();
    return;
  }
#if defined(__EMSCRIPTEN__)
  // The page's only thread: written at once; a browser's files never stall.
  std::string chunk = std::move(waiting_);
  waiting_.clear();
  // write_out() needs a lock it can open and close, so this one adopts the mutex that the guard
  // above already holds. release() gives it up without unlocking, leaving the single unlock to the
  // guard.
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
  // Only text the writer has not taken counts here; a chunk being written is outside the limit.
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
  RecordOutput::prepare_writer_thread();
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
  // The chunk belongs to this call alone, so write() can go on queueing during a slow system call.
  lock.unlock();
  std::size_t done = 0;
  std::string error;
  while (done < chunk.size()) {
    const std::ptrdiff_t n = out_.write_some(chunk.data() + done, chunk.size() - done, error);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0) break;
    out_.wait_writable(kPollMs);
    // finish() sets both fields under the mutex, so they are read under it too.
    lock.lock();
    const bool give_up = stopping_ && std::chrono::steady_clock::now() >= give_up_;
    lock.unlock();
    if (give_up) {
      error = "its reader stopped taking it";
      break;
    }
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
    // A later call, such as the destructor's, only repeats the result.
    if (!finished_) {
      stopping_ = true;
      give_up_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
    }
  }
  wake_.notify_one();
  // Joined without the mutex, which the writer needs in order to end.
  if (writer_.joinable()) writer_.join();
  std::lock_guard lock(mutex_);
  if (!finished_) {
    finished_ = true;
    // The output is closed even after a loss, but an earlier reason is kept.
    if (std::string error; !out_.close(error) && !lost_) {
      lost_ = true;
      error_ = error;
    }
  }
  if (lost_) why = error_;
  return !lost_;
}

}  // namespace fp
