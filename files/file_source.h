// A ByteSource over an open file: what one load reads stays bounded however long the file is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <vector>

#include "files/byte_source.h"
#include "files/file_bytes.h"
#include "files/kept_spans.h"

namespace fp {

// Files up to this size are read whole, in the one request that starts the load.
inline constexpr std::size_t kWholeFileLimit = 64 * 1024;
// A longer file's first request reads at least this much: the headers of a BMP and the rows
// that land in the preview, so that they usually come in one request.
inline constexpr std::size_t kLongFileHead = 8 * 1024;

class FileSource final : public ByteSource {
 public:
  // Reads the file's first head_bytes, or kLongFileHead bytes if that is more (all of it
  // when it is at most whole_limit bytes long), in one request; later reads go to the file by
  // offset for the bytes outside those. The file is taken at the size fstat gave when it was
  // opened (or the length it turned out to have, if shorter).
  FileSource(RegularFile& file, std::size_t head_bytes, std::size_t whole_limit = kWholeFileLimit);

  // The first read failed: the load is result 3.
  bool failed() const { return failed_; }
  // The bytes of the first request.
  std::span<const std::uint8_t> head() const { return {head_, head_size_}; }

  // From now on every read that goes to the file is also appended to into, as long as all of
  // them together hold at most limit bytes.
  void keep_reads(std::vector<KeptSpan>& into, std::size_t limit) {
    kept_ = &into;
    keep_limit_ = limit;
  }
  // Whether every read since keep_reads is in the kept spans, and every read of the file gave
  // what was asked (none found the file shorter than it was taken to be).
  bool kept_all() const { return kept_ != nullptr && !kept_overflow_ && !came_short_; }

  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t count) override;

 private:
  std::uint8_t* place_head(std::size_t count);

  // The preview's files fit in place: a frame's load then allocates nothing.
  static constexpr std::size_t kInPlaceBytes = kLongFileHead;

  RegularFile& file_;
  std::array<std::uint8_t, kInPlaceBytes> in_place_;  // left unset: the file overwrites it
  std::unique_ptr<std::uint8_t[]> head_storage_;      // a longer head
  std::uint8_t* head_ = in_place_.data();
  std::size_t head_size_ = 0;
  std::unique_ptr<std::uint8_t[]> scratch_;
  std::size_t scratch_capacity_ = 0;
  std::uint64_t size_ = 0;
  bool failed_ = false;
  bool came_short_ = false;
  std::vector<KeptSpan>* kept_ = nullptr;
  std::size_t keep_limit_ = 0;
  std::size_t kept_bytes_ = 0;
  bool kept_overflow_ = false;
};

}  // namespace fp
