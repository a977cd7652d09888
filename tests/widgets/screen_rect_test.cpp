#include "widgets/screen_rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace fp::test {
namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();

TEST(ScreenRect, ContainsIsInclusiveAndNeverTakesANegativePointer) {
  struct Case {
    const char* what;
    ScreenRect rect;
    std::int64_t x, y;
    bool inside;
  };
  // A 80 x 16 rectangle at (520, 410): the dialog's confirm button.
  constexpr ScreenRect button{520, 410, 80, 16};
  const Case cases[] = {
      {"top-left pixel", button, 520, 410, true},
      {"bottom-right pixel", button, 599, 425, true},
      {"column left of it", button, 519, 415, false},
      {"column right of it", button, 600, 415, false},
      {"row above it", button, 550, 409, false},
      {"row below it", button, 550, 426, false},
      {"one pixel wide and high", {3, 4, 1, 1}, 3, 4, true},
      {"zero width", {3, 4, 0, 5}, 3, 4, false},
      {"zero height", {3, 4, 5, 0}, 3, 4, false},
      {"negative width", {3, 4, -2, 5}, 2, 4, false},
      {"negative size", {3, 4, -2, -2}, 3, 4, false},
      // A rectangle reaching off the top-left corner still holds only real screen pixels.
      {"pointer away on a rectangle over (-1, -1)", {-5, -5, 10, 10}, -1, -1, false},
      {"negative x only", {-5, -5, 10, 10}, -1, 2, false},
      {"negative y only", {-5, -5, 10, 10}, 2, -1, false},
      {"pixel (0, 0) of that rectangle", {-5, -5, 10, 10}, 0, 0, true},
      // Positions from a 32-bit origin plus a 32-bit offset, with 32-bit sizes.
      {"far right edge, exact", {2 * kMax32, 0, kMax32, 1}, 3 * kMax32 - 1, 0, true},
      {"one past the far right edge", {2 * kMax32, 0, kMax32, 1}, 3 * kMax32, 0, false},
      {"most negative left, widest", {2 * kMin32, 0, kMax32, 1}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rect.contains(c.x, c.y), c.inside);
  }
}

}  // namespace
}  // namespace fp::test
