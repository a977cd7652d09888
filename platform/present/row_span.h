// An inclusive run of screen rows: what a drawing operation touched, what a presentation step
// sends.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fp {

struct RowSpan {
  std::int32_t first = 0;  // inclusive
  std::int32_t last = -1;  // inclusive; below first: no row

  bool empty() const { return last < first; }
  // Widens the span to take row y in.
  void add(std::int32_t y) {
    if (empty()) {
      first = last = y;
    } else {
      first = std::min(first, y);
      last = std::max(last, y);
    }
  }
};

}  // namespace fp
