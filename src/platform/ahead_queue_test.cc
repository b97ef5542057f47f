#include "platform/ahead_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kobrix {
namespace {

using Runner = AheadQueue::Runner;

// What the jobs of one test share: how many ran on the queue's thread, and a
// gate that holds every job marked `held` until it is opened.
struct Board {
  std::atomic<int> thread_runs{0};
  std::atomic<uint64_t> ran{0};  // bit n: job n ran
  std::atomic<int> held_entered{0};
  std::atomic<bool> open{false};
  void wait_until_held(int n = 1) const {
    while (held_entered < n) std::this_thread::yield();
  }
};

class SquareJob : public AheadQueue::Job {
 public:
  SquareJob(Board& board, int n, bool held = false) : board_(board), n_(n), held_(held) {}
  void run(Runner runner) override {
    if (held_) {
      ++board_.held_entered;
      while (!board_.open) std::this_thread::yield();
    }
    if (runner == Runner::kThread) ++board_.thread_runs;
    board_.ran |= uint64_t{1} << n_;
    runner_ = runner;
    result_ = n_ * n_;
  }
  int result() const { return result_; }
  Runner runner() const { return runner_; }

 private:
  Board& board_;
  const int n_;
  const bool held_;
  int result_ = -1;  // not run
  Runner runner_ = Runner::kThread;
};

// A square that the caller cannot make the first time: it throws, as a poll
// that meets Esc does.
class AbortingJob : public SquareJob {
 public:
  using SquareJob::SquareJob;
  void run(Runner runner) override {
    if (runner == Runner::kCaller && !aborted_) {
      aborted_ = true;
      throw std::runtime_error("abort");
    }
    SquareJob::run(runner);
  }

 private:
  bool aborted_ = false;
};

std::unique_ptr<SquareJob> take(
    AheadQueue& queue, size_t number, const std::function<void()>& while_waiting = [] {}) {
  return std::unique_ptr<SquareJob>(
      static_cast<SquareJob*>(queue.take(number, while_waiting).release()));
}

// Each job is taken once, run, whatever the order of the takes (in order,
// backwards so that the thread's results wait for the caller, or every
// third) and the depth; a number taken before or never submitted gives
// nothing.
TEST(AheadQueueTest, GivesEachJobOnceWhateverTheOrder) {
  constexpr int kJobs = 40;
  std::vector<std::vector<size_t>> orders(3);
  for (size_t i = 0; i < kJobs; ++i) {
    orders[0].push_back(i);
    orders[1].insert(orders[1].begin(), i);
    if (i % 3 == 0) orders[2].push_back(i);
  }
  for (size_t depth : {1, 2, 64}) {
    for (const std::vector<size_t>& order : orders) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " first " << order[0]);
      Board board;
      AheadQueue queue(depth);
      for (int i = 0; i < kJobs; ++i) {
        ASSERT_EQ(queue.submit(std::make_unique<SquareJob>(board, i)), size_t(i));
      }
      for (size_t i : order) {
        std::unique_ptr<SquareJob> job = take(queue, i);
        ASSERT_NE(job, nullptr) << i;
        EXPECT_EQ(job->result(), int(i * i));
      }
      EXPECT_EQ(take(queue, order[0]), nullptr);
      EXPECT_EQ(take(queue, kJobs), nullptr);
    }
  }
}

// The thread runs ahead only while fewer than `depth` results wait.
TEST(AheadQueueTest, ResultsWaitingAreCapped) {
  Board board;
  AheadQueue queue(3);
  for (int i = 0; i < 20; ++i) queue.submit(std::make_unique<SquareJob>(board, i));
  while (board.thread_runs < 3) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(board.thread_runs, 3);
  EXPECT_EQ(take(queue, 0)->runner(), Runner::kThread);
  while (board.thread_runs < 4) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(board.thread_runs, 4);
}

// A job the thread has not begun is run by the caller without waiting; while
// the caller waits for the job in hand it runs the queued ones itself, and
// then calls back.
TEST(AheadQueueTest, TheCallerRunsWhatTheThreadHasNotBegun) {
  Board board;
  AheadQueue queue(64);
  queue.submit(std::make_unique<SquareJob>(board, 0, true));
  board.wait_until_held();
  for (int i = 1; i <= 3; ++i) queue.submit(std::make_unique<SquareJob>(board, i));
  std::unique_ptr<SquareJob> second = take(queue, 2, [] { FAIL() << "waited"; });
  EXPECT_EQ(second->result(), 4);
  EXPECT_EQ(second->runner(), Runner::kCaller);
  int waits = 0;
  std::unique_ptr<SquareJob> first = take(queue, 0, [&] {
    if (++waits == 2) board.open = true;
  });
  EXPECT_GE(waits, 2);
  EXPECT_EQ(first->runner(), Runner::kThread);
  for (size_t i : {1, 3}) EXPECT_EQ(take(queue, i)->runner(), Runner::kCaller) << i;
  EXPECT_EQ(board.thread_runs, 1);
}

// The caller is called back while it waits; what it throws (an abort)
// leaves the job to be taken later.
TEST(AheadQueueTest, AWaitCanBeAbortedByTheCaller) {
  Board board;
  AheadQueue queue(2);
  queue.submit(std::make_unique<SquareJob>(board, 5, true));
  board.wait_until_held();
  EXPECT_THROW(take(queue, 0, [] { throw std::runtime_error("abort"); }), std::runtime_error);
  int waits = 0;
  std::unique_ptr<SquareJob> job = take(queue, 0, [&] {
    if (++waits == 2) board.open = true;
  });
  EXPECT_GE(waits, 2);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->result(), 25);
}

// A job the caller runs while it waits may throw (an abort): it is queued
// again and runs when it is taken later.
TEST(AheadQueueTest, AJobThatThrowsInTheCallersHandsIsQueuedAgain) {
  Board board;
  AheadQueue queue(2);
  queue.submit(std::make_unique<SquareJob>(board, 0, true));
  board.wait_until_held();
  queue.submit(std::make_unique<AbortingJob>(board, 3));
  EXPECT_THROW(take(queue, 0), std::runtime_error);
  board.open = true;
  EXPECT_EQ(take(queue, 0)->result(), 0);
  std::unique_ptr<SquareJob> job = take(queue, 1);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->result(), 9);
}

// Jobs dropped are not run, the one in hand is thrown away when it ends, and
// the later ones keep their numbers.
TEST(AheadQueueTest, DroppedJobsAreNotRun) {
  Board board;
  AheadQueue queue(64);
  queue.submit(std::make_unique<SquareJob>(board, 0, true));
  board.wait_until_held();
  for (int i = 1; i <= 4; ++i) queue.submit(std::make_unique<SquareJob>(board, i));
  queue.drop_before(3);
  board.open = true;
  EXPECT_EQ(take(queue, 4)->result(), 16);
  EXPECT_EQ(take(queue, 3)->result(), 9);
  for (size_t i : {0, 1, 2}) EXPECT_EQ(take(queue, i), nullptr) << i;
  EXPECT_EQ(board.ran & 0b110, 0u);
}

// Destruction ends the job in hand and runs none of those queued, also while
// an abort unwinds through the caller (who ran the one job its depth let it
// run while it waited).
TEST(AheadQueueTest, StopsAfterTheJobInHand) {
  Board board;
  std::thread opener;
  try {
    AheadQueue queue(1);
    queue.submit(std::make_unique<SquareJob>(board, 0, true));
    board.wait_until_held();
    for (int i = 1; i <= 60; ++i) queue.submit(std::make_unique<SquareJob>(board, i));
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      board.open = true;
    });
    take(queue, 0, [] { throw std::runtime_error("abort"); });
  } catch (const std::runtime_error&) {
  }
  opener.join();
  EXPECT_EQ(board.thread_runs, 1);
  EXPECT_EQ(board.ran, 0b11u);
}

}  // namespace
}  // namespace kobrix
