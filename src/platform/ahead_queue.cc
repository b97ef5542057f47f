/*
 * Runs jobs ahead on one worker thread. A single mutex guards a deque of slots numbered from
 * base_, together with next_, untaken_ and stopping_. The worker runs the first queued slot from
 * next_ while untaken_ < depth_. take runs its job itself, waits for it, or runs others meanwhile,
 * then marks it taken and trims taken slots from the front.
 */
#include "platform/ahead_queue.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kobrix {

AheadQueue::AheadQueue(size_t depth)
    : depth_(depth == 0 ? 1 : depth), thread_([this] { work(); }) {}

AheadQueue::~AheadQueue() {
  stop();
}

void AheadQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // The joinable check lets the destructor call stop again after an explicit stop.
  if (thread_.joinable()) thread_.join();
}

size_t AheadQueue::submit(std::unique_ptr<Job> job) {
  size_t number;
  {
    std::lock_guard lock(mutex_);
    number = base_ + slots_.size();
    slots_.push_back({std::move(job), State::kQueued});
  }
  wake_.notify_one();
  return number;
}

std::unique_ptr<AheadQueue::Job> AheadQueue::take(size_t number,
                                                  const std::function<void()>& while_waiting) {
  std::unique_lock lock(mutex_);
  if (stopping_ || !in_queue(number) || slot(number).state == State::kTaken) return nullptr;
  // Not begun: run here rather than waited for.
  if (slot(number).state == State::kQueued) run(number, Runner::kCaller, lock);
  while (slot(number).state != State::kDone) {
    // The thread has it in hand: the next queued job is run here meanwhile.
    size_t next = base_ + slots_.size();
    // The caller runs another job only below the cap, because run() adds its result to untaken_
    // just as the thread's does.
    if (untaken_ < depth_) {
      for (size_t i = std::max(next_, number + 1); i < base_ + slots_.size(); ++i) {
        if (slot(i).state == State::kQueued) {
          next = i;
          break;
        }
      }
    }
    if (next < base_ + slots_.size()) {
      run(next, Runner::kCaller, lock);
      continue;
    }
    // while_waiting runs without the lock, so if it throws, the slot is left as it was, to be
    // taken later.
    if (made_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  std::unique_ptr<Job> job = std::move(slot(number).job);
  slot(number).state = State::kTaken;
  --untaken_;
  trim();
  lock.unlock();
  wake_.notify_one();
  return job;
}

void AheadQueue::drop_before(size_t number) {
  {
    std::lock_guard lock(mutex_);
    while (!slots_.empty() && base_ < number) {
      // Only finished results were counted in untaken_. A running job dropped here is discarded by
      // run() when it ends.
      if (slots_.front().state == State::kDone) --untaken_;
      slots_.pop_front();
      ++base_;
    }
    next_ = std::max(next_, base_);
  }
  wake_.notify_one();
}

void AheadQueue::run(size_t number, Runner runner, std::unique_lock<std::mutex>& lock) {
  slot(number).state = State::kRunning;
  std::unique_ptr<Job> job = std::move(slot(number).job);
  lock.unlock();
  try {
    job->run(runner);
  } catch (...) {
    lock.lock();
    if (in_queue(number)) {
      slot(number).job = std::move(job);
      slot(number).state = State::kQueued;
    }
    throw;
  }
  lock.lock();
  // A job dropped meanwhile is gone.
  if (!in_queue(number)) return;
  slot(number).job = std::move(job);
  slot(number).state = State::kDone;
  ++untaken_;
}

void AheadQueue::trim() {
  while (!slots_.empty() && slots_.front().state == State::kTaken) {
    slots_.pop_front();
    ++base_;
  }
  next_ = std::max(next_, base_);
}

void AheadQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] {
      if (stopping_) return true;
      while (in_queue(next_) && slot(next_).state != State::kQueued) ++next_;
      return in_queue(next_) && untaken_ < depth_;
    });
    if (stopping_) return;
    run(next_, Runner::kThread, lock);
    made_.notify_one();
  }
}

}  // namespace kobrix
