// The font readers' replays run under a memory limit of their own, as libFuzzer's
// -malloc_limit_mb runs them: every allocation through operator new is counted, and one that
// would take the live total past the limit is a finding. A reader's memory is to be bounded by
// its input, whatever sizes the input declares.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLimit = std::size_t{64} << 20;  // as scripts/fuzz gives libFuzzer
// The size of each block is kept in front of it, at the alignment malloc gives.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t g_live = 0;  // bytes; the replay runs on one thread

void* counted(std::size_t size) {
  if (size > kLimit || g_live > kLimit - size) {
    std::fprintf(stderr, "memory limit: %zu bytes live, %zu more asked for (limit %zu MiB)\n",
                 g_live, size, kLimit >> 20);
    std::abort();
  }
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  g_live += size;
  return static_cast<char*>(block) + kHeader;
}

void uncounted(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return counted(size);
}
void* operator new[](std::size_t size) {
  return counted(size);
}
void operator delete(void* p) noexcept {
  uncounted(p);
}
void operator delete[](void* p) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  uncounted(p);
}
// std::stable_sort takes its buffer through these: they have to pair with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  uncounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  uncounted(p);
}
