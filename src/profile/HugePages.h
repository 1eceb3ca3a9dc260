#pragma once
// Large blocks that are filled at once (65,535 macro entries make 4.7 MB) are better backed by
// 2 MiB pages: each 4 KiB page costs a fault on its first touch, about a thousand for such a block.

#include <cstddef>

namespace v72 {

// Asks the kernel for large pages in the whole 2 MiB-aligned part of [data, data + bytes);
// only a hint, so a kernel that does not do it changes nothing.
void PreferHugePages(void* data, std::size_t bytes);

}  // namespace v72
