#include "fms/archive_prober.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "fms/archive_listing.h"

namespace kobrix {

ArchiveProber::ArchiveProber(FileSystem& fs, std::string member)
    : fs_(fs), member_(std::move(member)), thread_([this] { work(); }) {}

ArchiveProber::~ArchiveProber() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void ArchiveProber::submit(int64_t id, std::string path) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({id, std::move(path), State::kQueued});
  }
  queued_.notify_one();
}

bool ArchiveProber::holds_member(int64_t id, const std::function<void()>& while_waiting) {
  std::unique_lock lock(mutex_);
  while (first_ < base_ + jobs_.size() && jobs_[first_ - base_].id < id) ++first_;
  // Jobs passed over are dropped; those the thread has not taken are not listed.
  while (base_ < first_) {
    jobs_.pop_front();
    ++base_;
  }
  next_ = std::max(next_, first_);
  if (jobs_.empty() || jobs_.front().id != id) return false;
  while (jobs_.front().state == State::kQueued) {
    if (listed_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  return jobs_.front().state == State::kFound;
}

void ArchiveProber::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || next_ < base_ + jobs_.size(); });
    if (stopping_) return;
    size_t taken = next_++;
    std::string path = jobs_[taken - base_].path;
    lock.unlock();
    bool found = list(path);
    lock.lock();
    // A job passed over meanwhile is gone.
    if (taken >= base_) {
      jobs_[taken - base_].state = found ? State::kFound : State::kNotFound;
      listed_.notify_one();
    }
  }
}

bool ArchiveProber::list(const std::string& path) {
  ArchiveListing listing(fs_);
  for (int status = listing.open(path, "*.*"); status == kOk; status = listing.next()) {
    if (listing.member_name() == member_) return true;
  }
  return false;
}

}  // namespace kobrix
