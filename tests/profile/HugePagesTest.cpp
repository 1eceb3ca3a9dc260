// A heap made ready for 2 MiB pages: the kernel must see the blocks that follow as eligible for
// them (it reports so per mapping), and the heap must go on handing out and taking back blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>

#include "profile/HugePages.h"

namespace {

// Off for the machine, or for this process by its parent.
bool LargePagesOff() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return !std::getline(mode, line) || line.find("[never]") != std::string::npos || prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
}

// The kernel's "THPeligible" for the mapping that holds `p`; -1 when there is none.
int LargePageEligible(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream maps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::stoi(line.substr(std::strlen("THPeligible:")));
    }
  }
  return -1;
}

struct Seen {
  bool advised = false;
  int smallBlock = -1;
  int largeBlock = -1;
};

// Prepares the calling thread's heap, then takes blocks as a model would and gives them back.
Seen PrepareAndFill() {
  Seen seen;
  seen.advised = v72::PrepareHeap(std::size_t{6} << 20);
  std::vector<std::unique_ptr<char[]>> names;
  for (int i = 0; i < 4000; ++i) {
    names.emplace_back(new char[24]);
    std::memset(names.back().get(), 'n', 24);
  }
  const auto entries = std::make_unique<char[]>(std::size_t{3} << 20);   // from the heap, not a mapping
  seen.smallBlock = LargePageEligible(names.back().get());
  seen.largeBlock = LargePageEligible(entries.get());
  return seen;
}

TEST(PreparedHeap, BlocksAfterItMayUseLargePagesInTheProgramHeapAndInAThreadHeap) {
  // A model of less than two such pages is not worth changing the process's malloc for.
  EXPECT_FALSE(v72::PrepareHeap(std::size_t{3} << 20));
  if (LargePagesOff()) GTEST_SKIP() << "2 MiB pages are turned off here";
  for (const bool onThread : {false, true}) {
    SCOPED_TRACE(onThread ? "thread heap" : "program heap");
    Seen seen;
    if (onThread)
      std::thread([&seen] { seen = PrepareAndFill(); }).join();
    else
      seen = PrepareAndFill();
    if (!seen.advised) GTEST_SKIP() << "this C library or build keeps its own heap";
    // The program heap first refills the holes it already has with small blocks; a thread has
    // a heap of its own unless the number of heaps is held down.
    if (onThread && !std::getenv("MALLOC_ARENA_MAX")) {
      EXPECT_EQ(seen.smallBlock, 1);
    }
    EXPECT_EQ(seen.largeBlock, 1);
  }
  // Prepared twice, the heap still serves.
  std::thread([] { EXPECT_NE(PrepareAndFill().largeBlock, -1); }).join();
}

}  // namespace
