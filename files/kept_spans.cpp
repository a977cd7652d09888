/*
 * Answers reads from the first kept span that holds the whole clamped range, and a miss stays
 * noted afterwards.
 */
#include "files/kept_spans.h"

#include <algorithm>

namespace fp {

std::span<const std::uint8_t> KeptSource::read(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  for (const KeptSpan& span : spans_) {
    if (offset < span.offset || offset - span.offset > span.bytes.size()) continue;
    const auto at = static_cast<std::size_t>(offset - span.offset);
    // A head of 8192 bytes has 42 left at 8150, so a 100-byte read there needs a later span.
    if (span.bytes.size() - at >= count) return std::span(span.bytes).subspan(at, count);
  }
  missed_ = true;
  return {};
}

}  // namespace fp
