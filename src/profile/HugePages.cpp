#include "profile/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// A sanitizer brings a malloc of its own, which none of this knows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define V72_GLIBC_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define V72_GLIBC_MALLOC 0
#endif
#endif
#if !defined(V72_GLIBC_MALLOC) && defined(__GLIBC__)
#define V72_GLIBC_MALLOC 1
#elif !defined(V72_GLIBC_MALLOC)
#define V72_GLIBC_MALLOC 0
#endif

namespace v72 {

namespace {

constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
constexpr std::size_t MaxPreparedHeap = std::size_t{16} << 20;
constexpr std::size_t HeapBlockLimit = std::size_t{32} << 20;   // the most glibc takes for either setting below

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool AdviseHuge(std::uintptr_t from, std::uintptr_t to) {
  return to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

#if V72_GLIBC_MALLOC
// Blocks that move a heap's next block to a 2 MiB boundary: never touched beyond their header,
// so they cost address space only, and never freed, as that would move the boundary back.
std::mutex fillersLock;
std::vector<void*> fillers;

void KeepFiller(void* filler) {
  const std::lock_guard lock(fillersLock);
  fillers.push_back(filler);
}
#endif

}  // namespace

void PreferHugePages(void* data, std::size_t bytes) {
  const std::uintptr_t start = Address(data);
  if (data) AdviseHuge((start + Huge - 1) & ~(Huge - 1), (start + bytes) & ~(Huge - 1));
}

bool PrepareHeap(std::size_t bytes) {
#if V72_GLIBC_MALLOC
  if (bytes < 2 * Huge) return false;
  bytes = std::min(bytes, MaxPreparedHeap);
  // Blocks below 32 MiB come from the heaps, and up to 32 MiB of free space stays in them: the
  // prepared part must neither be handed back nor bypassed by a mapping of its own.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapBlockLimit));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(HeapBlockLimit));
  void* probe = std::malloc(1);
  if (!probe) return false;
  // Where the heap's free end begins. The program heap's (below the break) says it; in a thread's
  // heap the probe was just cut from it, a 32-byte block whose header is 16 bytes before it.
  const std::uintptr_t brk = Address(sbrk(0));
  const std::uintptr_t freeStart = Address(probe) < brk ? brk - mallinfo2().keepcost : Address(probe) + 16;
  const std::uintptr_t aligned = (freeStart + 64 + Huge - 1) & ~(Huge - 1);
  // The filler ends where the next block's 16-byte header begins, so that block starts on the
  // boundary. The heap then grows by `bytes` in one step: it grows only as far as it is used,
  // and a 2 MiB page needs its whole range inside it.
  void* filler = std::malloc(aligned - freeStart - 24);
  void* room = std::malloc(bytes);
  // Only a block of our own is advised, and only when it did start at the boundary; nothing has
  // touched it, so each of its 2 MiB ranges still can become one page.
  const bool advised = filler && room && Address(room) <= aligned && aligned - Address(room) < 4096 &&
                       AdviseHuge(aligned, (Address(room) + bytes) & ~(Huge - 1));
  std::free(room);
  if (advised)
    KeepFiller(filler);
  else
    std::free(filler);
  std::free(probe);
  return advised;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace v72
