// Searches directories ahead of the caller on a thread of its own: reading
// and looking up the entries of a directory is most of what a scan or a
// subdirectory walk waits for, and neither writes meanwhile anything it
// searches (the scan writes only its own files, which it never takes). A
// search the thread has not begun when the caller asks for it is made by the
// caller, and so is the next one while the caller waits, so that both share
// the work (AheadQueue).
//
// Threads: the searcher's calls are for the one thread that made it; its
// searches run on the queue's thread or on that one and touch only the file
// system, which must allow use from another thread
// (FileSystem::shared_between_threads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ahead_queue.h"
#include "platform/file_system.h"

namespace kobrix {

class SearchAhead {
 public:
  enum class Kind {
    kFiles,  // find_first with the attribute given
    kWalk,   // find_first_for_walk
  };

  // Searches of `kind` with `attr`, keeping at most `depth` results that
  // have not been taken.
  SearchAhead(FileSystem& fs, Kind kind, uint8_t attr, size_t depth);
  // Stops after the search in hand; the rest are not made.
  ~SearchAhead();
  SearchAhead(const SearchAhead&) = delete;
  SearchAhead& operator=(const SearchAhead&) = delete;

  // Queues a search for `spec`; returns its number (from 0, one up for each).
  size_t submit(std::string spec);
  // The result of search `number` into `search`, each taken once: made here
  // when the thread has not begun it, else waited for, making the next
  // queued search meanwhile and calling `while_waiting` about every 10 ms
  // (it may throw; the searcher stays usable). A number never submitted, or
  // taken before, is searched for nothing (kPathNotFound).
  int take(size_t number, Search& search, const std::function<void()>& while_waiting);

 private:
  class Job;

  FileSystem& fs_;
  const Kind kind_;
  const uint8_t attr_;
  AheadQueue queue_;
};

}  // namespace kobrix
