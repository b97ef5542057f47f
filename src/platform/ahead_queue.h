// Works through jobs ahead of the caller on a thread of its own, for work
// that waits mostly on the host (searching directories, listing archives)
// and whose results the caller then takes one by one.
//
// Jobs are numbered in the order submitted, from 0. The caller takes job n:
// a job no thread has begun is run by the caller itself, inline; one the
// thread has in hand is waited for, the caller meanwhile running the next
// queued job itself (so that both share the work) and calling
// `while_waiting` about every 10 ms. The thread runs queued jobs in order
// while fewer than `depth` results wait to be taken, so that the results
// held stay bounded however far ahead the jobs were submitted.
//
// Threads: submit(), take(), drop_before() and stop() are called by one
// thread at a time (the caller); a hand-over of the queue from one thread to
// another must be ordered, as by a join. A job runs on the queue's thread or on the caller's
// (inside take()), never on both; Job::run is told which. It may touch only what it holds and what
// is safe to use from both threads at once. Between its run and its take a job belongs to the
// queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kobrix {

class AheadQueue {
 public:
  enum class Runner {
    kThread,  // the queue's own thread
    kCaller,  // the caller, inside take()
  };

  // One unit of work with its inputs and, once run, its result.
  class Job {
   public:
    virtual ~Job() = default;
    // Does the work. On the queue's thread it must not throw; on the
    // caller's it may (an abort from a poll), and the job is then queued
    // again, to run when it is next reached.
    virtual void run(Runner runner) = 0;
  };

  // At most `depth` results (1 when 0) made and not yet taken.
  explicit AheadQueue(size_t depth);
  // stop().
  ~AheadQueue();
  AheadQueue(const AheadQueue&) = delete;
  AheadQueue& operator=(const AheadQueue&) = delete;

  // Queues `job`; returns its number (from 0, one up for each).
  size_t submit(std::unique_ptr<Job> job);
  // Job `number`, run, each taken once; nothing for a number never
  // submitted, taken before or dropped. `while_waiting` may throw (an
  // abort): the job stays in the queue, to be taken later.
  std::unique_ptr<Job> take(size_t number, const std::function<void()>& while_waiting);
  // Drops the jobs numbered below `number` that were not taken: those queued
  // are never run, the result of one in hand is thrown away.
  void drop_before(size_t number);
  // Lets the thread finish the job in hand, runs no more and joins it; the
  // queue then takes nothing. Also made by the destructor.
  void stop();

 private:
  enum class State { kQueued, kRunning, kDone, kTaken };
  struct Slot {
    std::unique_ptr<Job> job;  // empty while it runs and once taken
    State state = State::kQueued;
  };

  // Slot `number` (between base_ and the end), the lock held.
  Slot& slot(size_t number) { return slots_[number - base_]; }
  bool in_queue(size_t number) const { return number >= base_ && number < base_ + slots_.size(); }
  // Runs queued job `number` on `runner` (the lock held on entry and on
  // return, not between).
  void run(size_t number, Runner runner, std::unique_lock<std::mutex>& lock);
  // Forgets the slots at the front that were taken.
  void trim();
  void work();

  const size_t depth_;
  std::mutex mutex_;
  std::condition_variable wake_;  // for the thread: a job queued, a result taken, a stop
  std::condition_variable made_;  // for the caller: a result made
  // Guarded by mutex_: the jobs numbered from base_ on; the thread runs the
  // first queued one from next_ on.
  std::deque<Slot> slots_;
  size_t base_ = 0;
  size_t next_ = 0;
  size_t untaken_ = 0;  // results made and not taken
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kobrix
