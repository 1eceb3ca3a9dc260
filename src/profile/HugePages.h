#pragma once
// Memory that is filled at once is better backed by 2 MiB pages: each 4 KiB page costs a fault on
// its first touch, and on a virtual machine a fault costs about 10 µs. 65,535 macro entries make
// 4.7 MB, about a thousand faults; the main window's first frame takes about 250 in the heap.

#include <cstddef>

namespace v72 {

// Asks the kernel for large pages in the whole 2 MiB-aligned part of [data, data + bytes);
// only a hint, so a kernel that does not do it changes nothing.
void PreferHugePages(void* data, std::size_t bytes);

// Has the heap of the calling thread hand out its next `bytes` (2 to 16 MiB) from 2 MiB pages:
// for a start-up, or a thread that builds a large model from many small blocks. This changes the
// whole process's malloc for good: blocks below 32 MiB then come from the heaps instead of a
// mapping of their own, and up to 32 MiB of free space stays in a heap before it is handed back.
// Only a hint otherwise: nothing else changes where the C library or the kernel does not allow
// it, or under a sanitizer. True when the advice was given.
bool PrepareHeap(std::size_t bytes);

}  // namespace v72
