#include "files/load_cache.h"

#include <time.h>

#include "files/bmp_reader.h"
#include "files/file_source.h"
#include "files/load_block.h"
#include "files/load_from_bytes.h"

namespace fp {

std::int64_t realtime_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int32_t load_block(LoadCache& cache, const std::string& name, Image& destination,
                        Palette* palette) {
  const bool same_name = !cache.name.empty() && cache.name == name;
  // Taken before the look: a change after it moves the count past this.
  const std::optional<std::uint64_t> version = cache.tree_version();
  if (same_name && version && cache.seen_at == version)
    return load_from_bytes(cache.bytes, destination, palette);
  FileStamp now;
  if (stamp_of(name, now) != kResultOk) {
    cache.forget();
    return kResultCannotOpen;
  }
  if (same_name && cache.stamp == now) {
    cache.seen_at = version;
    return load_from_bytes(cache.bytes, destination, palette);
  }

  cache.forget();
  // Taken before the open: any write after it is stamped later than this, less one step of the
  // file system's clock.
  const std::int64_t read_at = cache.clock();
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  FileSource source(file, kLongestBlockHeader + destination.size());
  if (source.failed()) return kResultBadFile;
  const std::span<const std::uint8_t> head = source.head();
  const FileStamp& stamp = file.stamp();
  const bool whole = stamp.size > 0 && stamp.size <= kWholeFileLimit && head.size() == stamp.size;
  if (whole && stamp.changed_ns < read_at - kSettledNs && file.on_local_file_system()) {
    cache.name = name;
    cache.stamp = stamp;
    cache.bytes.assign(head.begin(), head.end());
    // The read's own stamp came from fstat after the count was taken: a change in between
    // moved the count, so the next load looks again.
    cache.seen_at = version;
  }
  // A file read whole decodes from memory exactly as from the file.
  if (!head.empty() && head[0] == kBmpFirstByte) return read_bmp(source, destination, palette);
  return load_from_bytes(head, destination, palette);
}

}  // namespace fp
