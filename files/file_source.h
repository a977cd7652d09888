// A ByteSource over an open file: what one load reads stays bounded however long the file is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "files/byte_source.h"
#include "files/file_bytes.h"

namespace fp {

// Files up to this size are read whole, in the one request that starts the load.
inline constexpr std::size_t kWholeFileLimit = 64 * 1024;

class FileSource final : public ByteSource {
 public:
  // Reads the file's first head_bytes (all of it when it is at most whole_limit bytes long) in
  // one request; later reads outside those bytes go to the file by offset. The file is taken at
  // the size fstat gave when it was opened (or the length it turned out to have, if shorter).
  FileSource(RegularFile& file, std::size_t head_bytes, std::size_t whole_limit = kWholeFileLimit);

  // The first read failed: the load is result 3.
  bool failed() const { return failed_; }
  // The bytes of the first request.
  std::span<const std::uint8_t> head() const { return {head_, head_size_}; }

  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t count) override;

 private:
  std::uint8_t* place_head(std::size_t count);

  // The preview's files fit in place: a frame's load then allocates nothing.
  static constexpr std::size_t kInPlaceBytes = 8 * 1024;

  RegularFile& file_;
  std::array<std::uint8_t, kInPlaceBytes> in_place_;  // left unset: the file overwrites it
  std::unique_ptr<std::uint8_t[]> head_storage_;      // a longer head
  std::uint8_t* head_ = in_place_.data();
  std::size_t head_size_ = 0;
  std::unique_ptr<std::uint8_t[]> scratch_;
  std::size_t scratch_capacity_ = 0;
  std::uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace fp
