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
  const std::uint64_t want = std::min<std::uint64_t>(
      size_, size_ <= whole_limit ? size_ : std::max(head_bytes, kLongFileHead));
  const auto count = static_cast<std::size_t>(want);
  head_ = place_head(count);
  const std::int64_t got = file_.read_at(0, {head_, count});
  if (got < 0) {
    failed_ = true;
    size_ = 0;
    return;
  }
  head_size_ = static_cast<std::size_t>(got);
  if (head_size_ < count) {  // shrank since fstat
    size_ = head_size_;
    came_short_ = true;
  }
}

std::span<const std::uint8_t> FileSource::read(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (offset + count <= head_size_) return {head_ + offset, count};
  if (count > scratch_capacity_) {
    scratch_ = unset_bytes(count);
    scratch_capacity_ = count;
  }
  // What the head holds of the bytes asked for is not read again.
  const std::size_t from_head =
      offset < head_size_ ? head_size_ - static_cast<std::size_t>(offset) : 0;
  if (from_head > 0) std::memcpy(scratch_.get(), head_ + offset, from_head);
  const std::int64_t got =
      file_.read_at(offset + from_head, {scratch_.get() + from_head, count - from_head});
  // A read error reads as the file ending there: the reader then reports the bytes missing.
  const std::size_t total = from_head + static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
  if (total < count) came_short_ = true;
  const std::span<const std::uint8_t> bytes{scratch_.get(), total};
  if (kept_ != nullptr && !kept_overflow_) {
    if (kept_bytes_ + total > keep_limit_) {
      kept_overflow_ = true;
    } else {
      kept_->push_back({offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
      kept_bytes_ += total;
    }
  }
  return bytes;
}

}  // namespace fp
