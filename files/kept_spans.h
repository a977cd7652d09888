// The parts of a file that one load read, kept so that the same load can be decoded again from
// memory while the file stays unwritten: a short file whole, a long one as its head and the few
// reads beyond it that the decoder asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/byte_source.h"

namespace fp {

struct KeptSpan {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// Replays a load's reads from its kept spans. The decoder asks the same bytes of the same file
// the same way, so every read lies within one span; one that does not (which would mean the
// decoder asked otherwise) gives nothing and is noted, and the caller then reads the file.
class KeptSource final : public ByteSource {
 public:
  KeptSource(std::uint64_t size, std::span<const KeptSpan> spans) : size_(size), spans_(spans) {}

  bool missed() const { return missed_; }

  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t count) override;

 private:
  std::uint64_t size_;
  std::span<const KeptSpan> spans_;
  bool missed_ = false;
};

}  // namespace fp
