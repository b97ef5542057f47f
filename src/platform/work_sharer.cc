/*
 * Runs the callback given to for_each over [0, n) on the calling thread and, when more than one
 * processor is reported and n exceeds one chunk, on one helper thread started on first use. Both
 * threads pull chunk starts from the atomic next_ until it passes count_. A job is announced by
 * bumping generation_ under mutex_. The try-lock on caller_ gives the helper to one caller at a
 * time.
 */
#include "platform/work_sharer.h"

#include <algorithm>

namespace kobrix {

WorkSharer::WorkSharer() : share_(std::thread::hardware_concurrency() > 1) {}

WorkSharer::~WorkSharer() {
  if (!helper_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  helper_.join();
}

void WorkSharer::take_chunks() {
  for (;;) {
    // fetch_add gives each thread its own start, so no range runs twice.
    size_t begin = next_.fetch_add(kChunk, std::memory_order_relaxed);
    if (begin >= count_) return;
    (*work_)(begin, std::min(count_, begin + kChunk));
  }
}

void WorkSharer::helper_loop() {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (!helper_busy_) continue;  // the caller finished the job alone
    helper_started_ = true;
    lock.unlock();
    take_chunks();
    lock.lock();
    helper_busy_ = false;
    done_.notify_one();
  }
}

void WorkSharer::for_each(size_t n, const std::function<void(size_t, size_t)>& work) {
  if (n == 0) return;
  std::unique_lock caller(caller_, std::try_to_lock);
  if (!share_ || n <= kChunk || !caller.owns_lock()) {
    work(0, n);
    return;
  }
  if (!helper_.joinable()) helper_ = std::thread([this] { helper_loop(); });
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    count_ = n;
    next_.store(0, std::memory_order_relaxed);
    helper_busy_ = true;
    helper_started_ = false;
    ++generation_;
  }
  wake_.notify_one();
  take_chunks();
  // A helper that has not woken yet is not waited for.
  std::unique_lock lock(mutex_);
  if (helper_started_) {
    done_.wait(lock, [&] { return !helper_busy_; });
  } else {
    // Clearing the flag makes a helper that wakes later skip this job instead of running chunks of
    // a finished one.
    helper_busy_ = false;
  }
  work_ = nullptr;
}

}  // namespace kobrix
