#include "files/file_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fp {

namespace {

// A buffer left unset until read: a frame should not pay for clearing bytes the file overwrites
// (new[] of a byte type default-initialises, as make_unique_for_overwrite would).
std::unique_ptr<std::uint8_t[]> unset_bytes(std::size_t count) {
  return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[count]);
}

}  // namespace

std::uint8_t* FileSource::place_head(std::size_t count) {
  if (count <= in_place_.size()) return in_place_.data();
  head_storage_ = unset_bytes(count);
  return head_storage_.get();
}

FileSource::FileSource(RegularFile& file, std::size_t head_bytes, std::size_t whole_limit)
    : file_(file), size_(file.size_hint()) {
  if (size_ == 0) {
    // No size to go by (a /proc file, or one still being written): read the head plainly.
    std::vector<std::uint8_t> bytes;
    failed_ = !file_.read_up_to(bytes, head_bytes);
    head_ = place_head(bytes.size());
    if (!bytes.empty()) std::memcpy(head_, bytes.data(), bytes.size());
    head_size_ = bytes.size();
    size_ = head_size_;
    return;
  }
  const std::uint64_t want =
      std::min<std::uint64_t>(size_, size_ <= whole_limit ? size_ : head_bytes);
  const auto count = static_cast<std::size_t>(want);
  head_ = place_head(count);
  const std::int64_t got = file_.read_at(0, {head_, count});
  if (got < 0) {
    failed_ = true;
    size_ = 0;
    return;
  }
  head_size_ = static_cast<std::size_t>(got);
  if (head_size_ < count) size_ = head_size_;  // shrank since fstat
}

std::span<const std::uint8_t> FileSource::read(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (offset + count <= head_size_) return {head_ + offset, count};
  if (count > scratch_capacity_) {
    scratch_ = unset_bytes(count);
    scratch_capacity_ = count;
  }
  const std::int64_t got = file_.read_at(offset, {scratch_.get(), count});
  // A read error reads as the file ending there: the reader then reports the bytes missing.
  if (got <= 0) return {};
  return {scratch_.get(), static_cast<std::size_t>(got)};
}

}  // namespace fp
