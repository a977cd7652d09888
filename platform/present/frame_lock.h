// The frame lock: held by each drawing operation and across lock_screen ... unlock_screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/present/rest_watch.h"

namespace fp {

struct FrameLock {
  std::recursive_mutex frame_mutex;
  std::int32_t depth = 0;  // levels held through lock_screen by the program's thread
  // The thread that holds those levels, set and cleared while it holds the lock: a drawing
  // operation inside a bracket need not lock again (with_frame_lock).
  std::atomic<std::thread::id> bracket_owner{};
  // While the window's presentation thread rests (platform/present/rest_watch.h).
  RestWatch rest;
};

}  // namespace fp
