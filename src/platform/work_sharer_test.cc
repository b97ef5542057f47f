#include "platform/work_sharer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace kobrix {
namespace {

// Every item is worked on exactly once, whatever the count, and the sharer
// can be used again and again (the helper waits between jobs).
TEST(WorkSharerTest, CoversEveryItemOnceAcrossJobs) {
  WorkSharer sharer;
  for (size_t n : {size_t{0}, size_t{1}, WorkSharer::kChunk, WorkSharer::kChunk + 1, size_t{1000},
                   size_t{1}, size_t{4097}}) {
    std::vector<std::atomic<int>> seen(n);
    sharer.for_each(n, [&](size_t begin, size_t end) {
      ASSERT_LE(begin, end);
      ASSERT_LE(end, n);
      for (size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
    });
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i << " of " << n;
  }
}

// Many short jobs in a row: the caller may finish a job before the helper
// wakes, and the helper must then not run it again or miss the next one.
TEST(WorkSharerTest, ShortJobsInARowEachCoverTheirItems) {
  WorkSharer sharer;
  for (int job = 0; job < 2000; ++job) {
    size_t n = WorkSharer::kChunk * 2 + static_cast<size_t>(job % 7);
    std::vector<std::atomic<int>> seen(n);
    sharer.for_each(n, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
    });
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << "job " << job;
  }
}

}  // namespace
}  // namespace kobrix
