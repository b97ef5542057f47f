// Searches the directories of a scan ahead of the one in hand, on a thread
// of its own: reading and looking up the entries of a directory is most of
// what a scan waits for, and the scan meanwhile writes only its own files,
// which it never takes. The file system must allow use from another thread
// (FileSystem::shared_between_threads).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace kobrix {

class SearchAhead {
 public:
  // Searches `specs` in order with `attr`, keeping at most `depth` results
  // that have not been taken.
  SearchAhead(FileSystem& fs, std::vector<std::string> specs, uint8_t attr, size_t depth = 2);
  // Stops after the search in hand; the rest are not made.
  ~SearchAhead();
  SearchAhead(const SearchAhead&) = delete;
  SearchAhead& operator=(const SearchAhead&) = delete;

  // The result of find_first for spec `i` into `search`. Results are taken
  // in order, each once. Waits for it, calling `while_waiting` about every
  // 10 ms meanwhile (it may throw; the searcher stays usable).
  int take(size_t i, Search& search, const std::function<void()>& while_waiting);

 private:
  struct Result {
    int status;
    Search search;
  };

  void work();

  FileSystem& fs_;
  const std::vector<std::string> specs_;
  const uint8_t attr_;
  const size_t depth_;
  std::mutex mutex_;
  std::condition_variable taken_;
  std::condition_variable made_;
  // Guarded by mutex_: the results not yet taken, of specs from first_ on.
  std::deque<Result> ready_;
  size_t first_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kobrix
