#include "files/load_cache.h"

#include <time.h>

#include "files/bmp_reader.h"
#include "files/file_source.h"
#include "files/load_block.h"
#include "files/load_from_bytes.h"
#include "platform/frame_hints.h"

namespace fp {

std::int64_t realtime_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// A BMP reads on through source; a block reads its head alone.
std::int32_t decode(ByteSource& source, std::span<const std::uint8_t> head, Image& destination,
                    Palette* palette) {
  if (!head.empty() && head[0] == kBmpFirstByte) return read_bmp(source, destination, palette);
  return load_from_bytes(head, destination, palette);
}

// The kept load decoded again; false (destination and palette then to be loaded afresh) when
// the decoder asked for a byte the load had not read.
bool decode_kept(const LoadCache& cache, Image& destination, Palette* palette,
                 std::int32_t& result) {
  KeptSource source(cache.size, cache.spans);
  result = decode(source, cache.spans.front().bytes, destination, palette);
  return !source.missed();
}

}  // namespace

std::int32_t load_block(LoadCache& cache, const std::string& name, Image& destination,
                        Palette* palette) {
  note_file_look(name);
  const bool same_name = !cache.name.empty() && cache.name == name;
  // Taken before the look: a change after it moves the count past this.
  const std::optional<std::uint64_t> version = cache.tree_version();
  std::int32_t result = kResultOk;
  if (same_name && version && cache.seen_at == version &&
      decode_kept(cache, destination, palette, result))
    return result;
  FileStamp now;
  if (stamp_of(name, now) != kResultOk) {
    cache.forget();
    return kResultCannotOpen;
  }
  if (same_name && cache.stamp == now && decode_kept(cache, destination, palette, result)) {
    cache.seen_at = version;
    return result;
  }

  cache.forget();
  // Taken before the open: any write after it is stamped later than this, less one step of the
  // file system's clock.
  const std::int64_t read_at = cache.clock();
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  FileSource source(file, kLongestBlockHeader + destination.size());
  if (source.failed()) return kResultBadFile;
  std::vector<KeptSpan> reads;
  source.keep_reads(reads, kKeptReadsLimit);
  const std::span<const std::uint8_t> head = source.head();
  result = decode(source, head, destination, palette);
  // What the load read decodes from memory exactly as from the file.
  const FileStamp& stamp = file.stamp();
  if (stamp.size > 0 && source.size() == stamp.size && source.kept_all() &&
      stamp.changed_ns < read_at - kSettledNs && file.on_local_file_system()) {
    cache.name = name;
    cache.stamp = stamp;
    cache.size = source.size();
    cache.spans.clear();
    cache.spans.push_back({0, std::vector<std::uint8_t>(head.begin(), head.end())});
    for (KeptSpan& span : reads) cache.spans.push_back(std::move(span));
    // The read's own stamp came from fstat after the count was taken: a change in between
    // moved the count, so the next load looks again.
    cache.seen_at = version;
  }
  return result;
}

}  // namespace fp
