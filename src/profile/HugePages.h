#pragma once
// Memory that is filled at once is better backed by 2 MiB pages: each 4 KiB page costs a fault on
// its first touch, and on a virtual machine a fault costs about 10 µs. 65,535 macro entries make
// 4.7 MB, about a thousand faults; the main window's first frame takes about 250 in the heap.

#include <cstddef>

namespace v72 {

// Asks the kernel for large pages in the whole 2 MiB-aligned part of [data, data + bytes);
// only a hint, so a kernel that does not do it changes nothing.
void PreferHugePages(void* data, std::size_t bytes);

// Has the heap of the calling thread hand out its next `bytes` (at most 24 MiB) from 2 MiB
// pages: for a start-up, or a thread that builds a large model from many small blocks. Blocks
// below 32 MiB then come from the heap instead of a mapping of their own. Only a hint as well:
// nothing changes where the C library or the kernel does not allow it, or under a sanitizer.
// True when the advice was given.
bool PrepareHeap(std::size_t bytes);

}  // namespace v72
