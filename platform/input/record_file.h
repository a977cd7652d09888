// Where --record writes: a file opened only once the window is open, written by a thread of its
// own so that a reader that stops taking it (a stalled pipe) never holds up the presentation
// step or the program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/input/record_output.h"

namespace fp {

// What the recorder writes into: text, in order, never blocking the caller.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Called once the display is up: until then nothing is written anywhere.
  virtual void open() {}
  virtual void write(std::string_view text) = 0;
};

class RecordFile final : public RecordSink {
 public:
  explicit RecordFile(std::filesystem::path path);
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Creates or truncates the file now and starts writing what waits.
  void open() override;
  // Queues text. Beyond kMaxWaitingBytes waiting (the reader stalled that long) the recording
  // is given up: it would no longer replay, so nothing more is queued.
  void write(std::string_view text) override;
  // Writes what waits, giving a stalled reader at most kFinishWait; true when the whole
  // recording reached the file, else why not (for one line on stderr).
  bool finish(std::string& why);

  // A script longer than the headless reader takes (16 MiB) cannot replay anyway.
  static constexpr std::size_t kMaxWaitingBytes = 16u << 20;
  static constexpr int kFinishWaitMs = 1000;

 private:
  void run();
  bool write_out(std::string& chunk, std::unique_lock<std::mutex>& lock);

  std::filesystem::path path_;
  RecordOutput out_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string waiting_;    // queued, not yet taken by the writer
  bool opened_ = false;    // open() was called
  bool stopping_ = false;  // finish() was called: write what waits, then end
  bool lost_ = false;      // some of the recording never reached the file
  std::string error_;      // why, when lost_
  std::chrono::steady_clock::time_point give_up_;  // with stopping_: the last moment to write
  std::thread writer_;
  bool finished_ = false;
};

}  // namespace fp
