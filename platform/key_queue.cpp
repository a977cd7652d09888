#include "platform/key_queue.h"

#include <utility>

namespace fp {

void KeyQueue::push(KeyCode key) {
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

// pushed_ is left alone, so a count taken before the clear still compares.
void KeyQueue::clear() {
  for (auto& slot : slots_) slot.clear();
  head_ = 0;
  tail_ = 0;
}

}  // namespace fp
