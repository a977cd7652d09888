// The bytes of a file as a reader asks for them, by offset: from memory, or from an open file
// that is read only where asked, so that what one load costs does not grow with the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fp {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The file's length as the load takes it.
  virtual std::uint64_t size() const = 0;
  // Up to count bytes from offset: fewer where the file ends (or turns out to have shrunk),
  // none from offset size() on. Valid until the next call. Readers ask for at most a few tens
  // of KiB at a time, which is what bounds a load's cost.
  virtual std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t count) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t count) override {
    if (offset >= bytes_.size()) return {};
    const auto at = static_cast<std::size_t>(offset);
    return bytes_.subspan(at, std::min(count, bytes_.size() - at));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace fp
