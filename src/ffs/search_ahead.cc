#include "ffs/search_ahead.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kobrix {

SearchAhead::SearchAhead(FileSystem& fs, Kind kind, uint8_t attr, size_t depth)
    : fs_(fs), kind_(kind), attr_(attr), depth_(depth == 0 ? 1 : depth), thread_([this] {
        work();
      }) {}

SearchAhead::~SearchAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

int SearchAhead::find(const std::string& spec, Search& search) {
  return kind_ == Kind::kWalk ? fs_.find_first_for_walk(spec, search)
                              : fs_.find_first(spec, attr_, search);
}

size_t SearchAhead::submit(std::string spec) {
  size_t number;
  {
    std::lock_guard lock(mutex_);
    number = jobs_.size();
    jobs_.emplace_back().spec = std::move(spec);
  }
  wake_.notify_one();
  return number;
}

int SearchAhead::take(size_t number, Search& search, const std::function<void()>& while_waiting) {
  std::unique_lock lock(mutex_);
  if (number >= jobs_.size() || jobs_[number].state == State::kTaken) {
    search = Search{};
    return kPathNotFound;
  }
  Job& job = jobs_[number];  // a deque keeps its elements in place as it grows
  if (job.state == State::kQueued) {
    // Not begun: made here rather than waited for.
    job.state = State::kTaken;
    std::string spec = std::move(job.spec);
    lock.unlock();
    return find(spec, search);
  }
  while (job.state != State::kDone) {
    // The thread has it in hand: the next search is made here meanwhile.
    Job* next = nullptr;
    if (untaken_ < depth_) {
      for (size_t i = std::max(next_, number + 1); i < jobs_.size() && !next; ++i) {
        if (jobs_[i].state == State::kQueued) next = &jobs_[i];
      }
    }
    if (next != nullptr) {
      run(*next, lock);
      continue;
    }
    if (made_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  job.state = State::kTaken;
  --untaken_;
  search = std::move(job.search);
  job.search = Search{};
  int status = job.status;
  lock.unlock();
  wake_.notify_one();
  return status;
}

void SearchAhead::run(Job& job, std::unique_lock<std::mutex>& lock) {
  job.state = State::kRunning;
  std::string spec = std::move(job.spec);
  lock.unlock();
  Search search;
  int status = find(spec, search);
  lock.lock();
  job.status = status;
  job.search = std::move(search);
  job.state = State::kDone;
  ++untaken_;
}

void SearchAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] {
      if (stopping_) return true;
      while (next_ < jobs_.size() && jobs_[next_].state != State::kQueued) ++next_;
      return next_ < jobs_.size() && untaken_ < depth_;
    });
    if (stopping_) return;
    run(jobs_[next_], lock);
    made_.notify_one();
  }
}

}  // namespace kobrix
