#include "ffs/search_ahead.h"

#include <chrono>
#include <utility>

namespace kobrix {

SearchAhead::SearchAhead(FileSystem& fs, std::vector<std::string> specs, uint8_t attr, size_t depth)
    : fs_(fs),
      specs_(std::move(specs)),
      attr_(attr),
      depth_(depth == 0 ? 1 : depth),
      thread_([this] { work(); }) {}

SearchAhead::~SearchAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_one();
  thread_.join();
}

int SearchAhead::take(size_t i, Search& search, const std::function<void()>& while_waiting) {
  std::unique_lock lock(mutex_);
  if (i != first_ || i >= specs_.size()) {
    // Out of order: searched here, as the caller would have.
    lock.unlock();
    return fs_.find_first(i < specs_.size() ? specs_[i] : std::string(), attr_, search);
  }
  while (ready_.empty()) {
    if (made_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  Result result = std::move(ready_.front());
  ready_.pop_front();
  ++first_;
  lock.unlock();
  taken_.notify_one();
  search = std::move(result.search);
  return result.status;
}

void SearchAhead::work() {
  for (size_t i = 0; i < specs_.size(); ++i) {
    {
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [&] { return stopping_ || ready_.size() < depth_; });
      if (stopping_) return;
    }
    Result result;
    result.status = fs_.find_first(specs_[i], attr_, result.search);
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(result));
    }
    made_.notify_one();
  }
}

}  // namespace kobrix
