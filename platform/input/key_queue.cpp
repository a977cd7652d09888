/*
 * Keeps keys in a ring where push() writes at tail_ and pop() takes from head_, both wrapping at
 * kSlots.
 */
#include "platform/input/key_queue.h"

#include <utility>

namespace fp {

void KeyQueue::push(KeyCode key) {
  ++pushed_;
  slots_[tail_] = std::move(key);
  tail_ = (tail_ + 1) % kSlots;
  // A full ring would make head == tail, which reads as empty: drop the oldest instead.
  if (tail_ == head_) {
    slots_[head_].clear();
    head_ = (head_ + 1) % kSlots;
  }
}

KeyCode KeyQueue::pop() {
  if (head_ == tail_) return {};
  KeyCode key = std::move(slots_[head_]);
  slots_[head_].clear();
  head_ = (head_ + 1) % kSlots;
  return key;
}

std::vector<KeyCode> KeyQueue::newest(std::uint64_t n) const {
  // Adding kSlots keeps the unsigned difference from wrapping below zero: head 14 and tail 2 give
  // 18 - 14 = 4 waiting, and n = 2 then copies slots 0 and 1.
  const std::size_t waiting = (tail_ + kSlots - head_) % kSlots;
  const std::size_t count = n < waiting ? static_cast<std::size_t>(n) : waiting;
  std::vector<KeyCode> keys;
  keys.reserve(count);
  for (std::size_t i = waiting - count; i < waiting; ++i)
    keys.push_back(slots_[(head_ + i) % kSlots]);
  return keys;
}

// pushed_ is left alone, so it never runs backwards.
void KeyQueue::clear() {
  for (auto& slot : slots_) slot.clear();
  head_ = 0;
  tail_ = 0;
}

}  // namespace fp
