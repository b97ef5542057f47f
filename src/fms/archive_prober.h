// Lists archives ahead of the analysis, on a thread of its own, to tell
// whether each holds the description file: opening and reading a few
// thousand archives an FMS file names is most of what the analysis waits
// for, and the listing of one archive depends on nothing the analysis does
// meanwhile (it writes only its own files and the scratch directory).
// The file system must allow reading from another thread
// (FileSystem::reads_from_any_thread).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/file_system.h"

namespace kobrix {

class ArchiveProber {
 public:
  // Looks for the member named exactly `member` (byte for byte).
  ArchiveProber(FileSystem& fs, std::string member);
  // Stops after the archive in hand; the rest are not listed.
  ~ArchiveProber();
  ArchiveProber(const ArchiveProber&) = delete;
  ArchiveProber& operator=(const ArchiveProber&) = delete;

  // Queues the archive at `path` (the path the analysis would list), as
  // number `id`; ids rise from one call to the next.
  void submit(int64_t id, std::string path);
  // Whether archive `id` holds the member: false for an archive that cannot
  // be listed, and for an id never submitted. Waits for its listing, calling
  // `while_waiting` about every 10 ms meanwhile (it may throw; the prober
  // stays usable). Archives queued before `id` are passed over for good.
  bool holds_member(int64_t id, const std::function<void()>& while_waiting);

 private:
  enum class State : uint8_t { kQueued, kFound, kNotFound };
  struct Job {
    int64_t id;
    std::string path;
    State state;
  };

  void work();
  bool list(const std::string& path);

  FileSystem& fs_;
  const std::string member_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable listed_;
  // Guarded by mutex_. Jobs are counted from the first ever submitted:
  // jobs_ holds those from number base_ on, first_ is the first not passed
  // over, next_ the next for the thread to take.
  std::deque<Job> jobs_;
  size_t base_ = 0;
  size_t first_ = 0;
  size_t next_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kobrix
