/*
 * Rounds a block inward to 2 MiB boundaries and asks madvise for huge pages on that part.
 */
#include "profile/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace v72 {

void PreferHugePages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
  if (!data) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down: start 0x1F0000 with 5 MiB gives 0x200000 to 0x600000, 4
  // MiB advised. A block holding no whole aligned 2 MiB asks nothing; the madvise result is not
  // checked.
  const std::uintptr_t from = (start + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t to = (start + bytes) & ~(Huge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace v72
