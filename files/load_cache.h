// A load_block into an Image that skips opening and reading a file that is still the same file,
// unwritten since the last load through the same cache: the bytes that load read (a short file
// whole, a long one's head and the reads beyond it), kept from it, are decoded again instead,
// so the Image, a BMP's palette and the result are what a plain load gives. Each load still
// looks at the name (one stat), so a file written, replaced, renamed over or removed is read
// afresh at once; only where the file system counts its changes (file_tree_version) does a
// load with the count unmoved skip the look too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_bytes.h"
#include "files/kept_spans.h"
#include "platform/draw/image.h"
#include "platform/os/file_tree_version.h"
#include "platform/types.h"

namespace fp {

// A file whose status changed less than this long before it was read is read again next time:
// the file system stamps a write with a clock of coarser steps than a frame, so a second write
// that soon could carry the same stamp as the first.
inline constexpr std::int64_t kSettledNs = 1'000'000'000;

std::int64_t realtime_ns();

// The most a long file's load may read beyond its head and still be kept.
inline constexpr std::size_t kKeptReadsLimit = 64 * 1024;

struct LoadCache {
  std::string name;             // empty: nothing kept
  FileStamp stamp;              // what fstat said of the file when its bytes were read
  std::uint64_t size = 0;       // the file's length as the load took it
  std::vector<KeptSpan> spans;  // the bytes the load read: first the head, from offset 0
  // The file system's count of changes when the stamp was last found unchanged, if it keeps one.
  std::optional<std::uint64_t> seen_at;
  // The wall clock the settling is measured on, and the file system's count (tests move both).
  std::int64_t (*clock)() = realtime_ns;
  std::optional<std::uint64_t> (*tree_version)() = file_tree_version;

  void forget() {
    name.clear();
    spans.clear();
    seen_at.reset();
  }
};

// As load_block(name, destination, palette). Only a file on a local file system is kept whose
// load read it whole (at most kWholeFileLimit bytes) or read at most kKeptReadsLimit bytes
// beyond its head, all it asked for; any other is loaded plainly each time.
std::int32_t load_block(LoadCache& cache, const std::string& name, Image& destination,
                        Palette* palette = nullptr);

}  // namespace fp
