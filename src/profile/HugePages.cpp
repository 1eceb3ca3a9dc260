#include "HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace v72 {

void PreferHugePages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t Huge = 2u << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t last = (start + bytes) & ~(Huge - 1);
  if (!data || last <= first) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace v72
