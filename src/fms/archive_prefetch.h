// Lists and extracts ahead the archives of the next FMS file while the one
// before it is merged, sorted and written: those steps keep one processor
// busy and leave the other free, and the archives, which none of them
// touches, are most of what the next analysis would wait for.
//
// A thread of its own reads the next FMS file (its backup when the file is
// not there) and queues the archives its entries name, as the analysis
// would (ArchiveProber), up to a limit. The analysis of that file then claims each archive
// it is about to ask for: a claim names the archive's path and command line,
// and takes the first queued probe of the same archive after the last one
// claimed; an archive that was not queued so is probed as ever. What the
// prefetch reads is thus only a guess at what the analysis will ask: a file
// that changed in between, or a line read otherwise, costs time, not
// correctness. The prefetch plans each entry with the analysis's own
// EntryPlanner, so that its guesses name the archives and command lines the
// analysis will ask for.
//
// Threads: the prefetch's calls are for the thread that made it. Its reading
// thread reads the FMS file and the work index (immutable) and uses its own
// copies of the settings, locations and tab record; it submits to the prober,
// whose probes run as ArchiveProber says, and ends before the first claim.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "fms/archive_prober.h"

namespace kobrix {

class Run;
class WorkIndex;

class ArchivePrefetch {
 public:
  // Prefetches for `fms_file` (its backup `backup` when it is not there),
  // with the run's settings, locations and tab record as they are now and
  // the work index `index`, at most `most_queued` archives: what the probes
  // hold stays small however long the file is, and the analysis probes the
  // rest as ever. The file system must allow use from another thread.
  ArchivePrefetch(Run& run, std::string fms_file, std::string backup,
                  std::shared_ptr<const WorkIndex> index, int64_t most_queued = 8192);
  // Stops reading and probing (after the archive in hand).
  ~ArchivePrefetch();
  ArchivePrefetch(const ArchivePrefetch&) = delete;
  ArchivePrefetch& operator=(const ArchivePrefetch&) = delete;

  const std::string& fms_file() const { return fms_file_; }
  // The number of the first probe queued for `path` with `command_line`
  // after the last one claimed; nothing when there is none. Waits for the
  // reading to end.
  std::optional<int64_t> claim(const std::string& path, const std::string& command_line);
  // What the claimed probe `id` gave (ArchiveProber::take); claimed probes
  // are taken in the order claimed, and those passed over are dropped.
  ArchiveProber::Probe take(int64_t id, const std::function<void()>& while_waiting);

 private:
  void read();

  FileSystem& fs_;
  const Settings settings_;
  const std::vector<std::string> locations_;
  const std::string tab_record_;
  const std::string fms_file_;
  const std::string backup_;
  const std::shared_ptr<const WorkIndex> index_;
  const int64_t most_queued_;
  ArchiveProber prober_;
  std::atomic<bool> stopping_{false};
  // Written by the reading thread, read once it has ended.
  std::map<std::pair<std::string, std::string>, std::deque<int64_t>> queued_;
  std::thread reader_;
  int64_t last_claimed_ = 0;
};

}  // namespace kobrix
