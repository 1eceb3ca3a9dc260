#pragma once
// Memory that is filled at once is better backed by 2 MiB pages: each 4 KiB page costs a fault on
// its first touch, and on a virtual machine a fault costs about 10 µs. The entries of 65,535
// macros make 4.7 MB, over a thousand faults.

#include <cstddef>

namespace v72 {

// Asks the kernel for large pages in the whole 2 MiB-aligned part of [data, data + bytes), a
// block the caller owns and has not touched yet; only a hint, so a kernel that does not do it
// changes nothing.
void PreferHugePages(void* data, std::size_t bytes);

}  // namespace v72
