/*
 * Checks that the key queue gives keys back oldest first, keeps at most fifteen by dropping the
 * oldest, and answers an empty key once it has none. The KeyQueue tests drive a local queue. The
 * last test goes through read_key, which takes from the queue in the runtime's input parts, so it
 * resets the runtime first.
 */
#include "platform/input/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/input/input_parts.h"
#include "platform/runtime_fwd.h"

namespace fp {
namespace {

KeyCode nth_key(int i) {
  return KeyCode(1, static_cast<char>('a' + i));
}

TEST(KeyQueue, KeepsTheNewestFifteenInOrder) {
  struct Case {
    int pushed;
    int first_kept;  // index of the oldest key that survives
  };
  // With 17 pushed, keys 0 and 1 are lost and the pops give 2 to 16.
  const Case cases[] = {{0, 0}, {1, 0}, {14, 0}, {15, 0}, {16, 1}, {17, 2}, {40, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushed);
    KeyQueue queue;
    for (int i = 0; i < c.pushed; ++i) queue.push(nth_key(i));
    for (int i = c.first_kept; i < c.pushed; ++i) EXPECT_EQ(queue.pop(), nth_key(i));
    EXPECT_EQ(queue.pop(), "");
    EXPECT_EQ(queue.pop(), "");
  }
}

TEST(KeyQueue, InterleavedPushAndPopWrapAround) {
  KeyQueue queue;
  // Eighty keys pass through with never more than two waiting, so none may be dropped.
  for (int round = 0; round < 40; ++round) {
    queue.push(nth_key(round % 26));
    queue.push(KeyCode{kExtendedKey, 'H'});
    EXPECT_EQ(queue.pop(), nth_key(round % 26));
    EXPECT_EQ(queue.pop(), (KeyCode{kExtendedKey, 'H'}));
  }
  EXPECT_EQ(queue.pop(), "");
}

TEST(KeyQueue, ClearEmptiesIt) {
  KeyQueue queue;
  for (int i = 0; i < 20; ++i) queue.push(nth_key(i));
  queue.clear();
  EXPECT_EQ(queue.pop(), "");
  queue.push("x");
  EXPECT_EQ(queue.pop(), "x");
}

TEST(ReadKey, TakesTheOldestAndNeverWaits) {
  reset_runtime();
  EXPECT_EQ(read_key(), "");  // nothing queued, no screen: returns at once
  input_parts().keys.push("\x1b");
  input_parts().keys.push(KeyCode{kExtendedKey, kCloseButtonCode});
  EXPECT_EQ(read_key(), "\x1b");
  EXPECT_EQ(read_key(),
            "\xff"
            "k");
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(get_mouse(), kMouseAway);
}

}  // namespace
}  // namespace fp
