// The queue of waiting keys: 16 slots that hold at most 15 keys; a 16th pushes out the oldest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace fp {

class KeyQueue {
 public:
  static constexpr std::size_t kSlots = 16;
  // One slot stays free: head == tail means empty.
  static constexpr std::size_t kCapacity = kSlots - 1;

  void push(KeyCode key);
  KeyCode pop();  // the oldest key, or "" when none waits
  void clear();
  bool empty() const { return head_ == tail_; }

  // Keys pushed since the queue was made (dropped ones included), and the n newest keys still
  // waiting, oldest first: together they tell a recorder which keys one delivery added.
  std::uint64_t pushed() const { return pushed_; }
  std::vector<KeyCode> newest(std::uint64_t n) const;

 private:
  std::array<KeyCode, kSlots> slots_{};
  std::size_t head_ = 0;  // next to pop
  std::size_t tail_ = 0;  // next free slot
  std::uint64_t pushed_ = 0;
};

}  // namespace fp
