// Shares a loop over independent items between the calling thread and one
// helper thread, for work that waits mostly on the host (looking up the
// entries of a large directory). The helper is started on first use and
// kept until the sharer is destroyed; on a host with a single processor the
// caller does all the work itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace kobrix {

class WorkSharer {
 public:
  // The items are taken in chunks of this many, by whichever thread is free.
  static constexpr size_t kChunk = 32;

  WorkSharer();
  ~WorkSharer();
  WorkSharer(const WorkSharer&) = delete;
  WorkSharer& operator=(const WorkSharer&) = delete;

  // Calls work(begin, end) for ranges that cover [0, n) once each, and
  // returns when all have returned. `work` must not throw, and must be safe
  // to run on two threads at once for different ranges. A call made while
  // another thread's call is in hand does all its work itself.
  void for_each(size_t n, const std::function<void(size_t, size_t)>& work);

 private:
  void take_chunks();
  void helper_loop();

  const bool share_;
  std::thread helper_;
  std::mutex caller_;  // held by the call that has the helper
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The job in hand, guarded by mutex_ (the items themselves by next_).
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
  bool helper_busy_ = false;     // the job is the helper's to take or finish
  bool helper_started_ = false;  // it took the job
  bool stopping_ = false;
  unsigned generation_ = 0;
};

}  // namespace kobrix
