#include "HugePages.h"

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

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool AdviseHuge(std::uintptr_t from, std::uintptr_t to) {
  return to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

#if V72_GLIBC_MALLOC
// glibc's heaps are made writable only as far as they are used, a page at a time, and a 2 MiB
// page needs its whole range writable: so the heap is grown by `bytes` in one step.
void Grow(std::size_t bytes) {
  void* room = std::malloc(bytes);
  asm volatile("" : : "r"(room) : "memory");   // the block is wanted, not its bytes
  std::free(room);
}

// Blocks that move a heap's next block to a 2 MiB boundary: never touched beyond their header,
// so they cost address space only, and never freed, as that would move the boundary back.
std::mutex fillersLock;
std::vector<void*> fillers;

void KeepFiller(void* filler) {
  if (!filler) return;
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
  constexpr std::size_t ThreadHeap = std::size_t{64} << 20;   // glibc's reservation per thread heap
  bytes = std::min(bytes, std::size_t{24} << 20);
  if (bytes == 0) return false;
  // What is freed stays in the heap for the next block rather than going back to the kernel.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(ThreadHeap / 2));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(ThreadHeap));
  void* probe = std::malloc(1);
  if (!probe) return false;
  bool advised = false;
  const std::uintptr_t brk = Address(sbrk(0));
  if (Address(probe) > brk) {
    // A thread's heap: a reservation aligned to its size. Its first 2 MiB already hold the
    // heap's own header in a 4 KiB page, so blocks start after them; as below, nothing may
    // touch the next 2 MiB before they are writable as a whole.
    const std::uintptr_t base = Address(probe) & ~(ThreadHeap - 1);
    advised = AdviseHuge(base, base + ThreadHeap);
    void* filler = Address(probe) + 64 < base + Huge ? std::malloc(base + Huge - Address(probe) - 64) : nullptr;
    Grow(bytes);
    KeepFiller(filler);
  } else {
    // The program's heap ends in the free space blocks are cut from. Nothing may touch the
    // aligned part before the advice, or its first page would be a small one.
    const std::uintptr_t freeStart = brk - mallinfo2().keepcost;
    const std::uintptr_t aligned = (freeStart + 64 + Huge - 1) & ~(Huge - 1);
    void* filler = std::malloc(aligned - freeStart - 32);
    Grow(bytes);
    advised = filler && Address(filler) < aligned && AdviseHuge(aligned, Address(sbrk(0)) & ~(Huge - 1));
    KeepFiller(filler);
  }
  std::free(probe);
  return advised;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace v72
