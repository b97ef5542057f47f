#include "fms/archive_prefetch.h"

#include <algorithm>

#include "core/run.h"
#include "fms/entry_planner.h"
#include "fms/fms_format.h"
#include "fms/fms_records.h"
#include "fms/work_index.h"
#include "platform/text_file.h"

namespace kobrix {

ArchivePrefetch::ArchivePrefetch(Run& run, std::string fms_file, std::string backup,
                                 std::shared_ptr<const WorkIndex> index, int64_t most_queued)
    : fs_(run.fs),
      settings_(run.settings),
      locations_(run.locations),
      tab_record_(run.tab_record),
      fms_file_(std::move(fms_file)),
      backup_(std::move(backup)),
      index_(std::move(index)),
      most_queued_(most_queued),
      prober_(run.fs, run.runner, run.command_options(), run.settings.FILEID,
              static_cast<size_t>(std::max<int64_t>(most_queued, 1))) {
  reader_ = std::thread([this] { read(); });
}

ArchivePrefetch::~ArchivePrefetch() {
  stopping_ = true;
  if (reader_.joinable()) reader_.join();
}

// Reads the file as the analysis does: any line after the first that does
// not begin with a blank is a main line (the first line's entry is never
// analysed); the line length, and with it the description width, comes from
// the first line.
void ArchivePrefetch::read() {
  auto reader = std::make_unique<LineReader>(fs_, fms_file_);
  if (!reader->ok()) reader = std::make_unique<LineReader>(fs_, backup_);
  if (!reader->ok()) return;
  std::string line;
  std::optional<EntryPlanner> planner;
  auto index = [this]() -> const WorkIndex& { return *index_; };
  int64_t id = 0;
  for (bool first = true; !stopping_ && id < most_queued_ && reader->next(line); first = false) {
    if (first) {
      size_t description =
          widths_for_line_length(settings_, static_cast<int>(line.size())).description;
      planner.emplace(settings_, fs_, locations_, tab_record_, description);
    }
    // The entry of the first line is never analysed.
    bool main = !first && line_kind(line) != LineKind::kExtended;
    if (!main) continue;
    std::optional<EntryPlan> plan = planner->plan(line, index, {});
    if (!plan || plan->gif) continue;
    queued_[{plan->path, plan->command_line}].push_back(++id);
    prober_.submit(id, std::move(plan->path), std::move(plan->command_line));
  }
}

std::optional<int64_t> ArchivePrefetch::claim(const std::string& path,
                                              const std::string& command_line) {
  if (reader_.joinable()) reader_.join();
  auto it = queued_.find({path, command_line});
  if (it == queued_.end()) return std::nullopt;
  std::deque<int64_t>& ids = it->second;
  while (!ids.empty() && ids.front() <= last_claimed_) ids.pop_front();
  if (ids.empty()) return std::nullopt;
  last_claimed_ = ids.front();
  ids.pop_front();
  return last_claimed_;
}

ArchiveProber::Probe ArchivePrefetch::take(int64_t id, const std::function<void()>& while_waiting) {
  return prober_.take(id, while_waiting);
}

}  // namespace kobrix
