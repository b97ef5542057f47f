#include "fms/archive_prober.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "archive/archive_listing.h"
#include "platform/text_file.h"

namespace kobrix {

std::optional<std::vector<std::string>> extract_description(FileSystem& fs, CommandRunner& runner,
                                                            const CommandOptions& options,
                                                            const std::string& command_line,
                                                            const std::string& member) {
  std::string extracted = options.current_directory + member;
  if (fs.exists(extracted) == kOk) fs.delete_file(extracted);
  runner.run(command_line, options);
  if (fs.exists(extracted) != kOk) return std::nullopt;
  std::vector<std::string> lines;
  {
    LineReader reader(fs, extracted);
    std::string raw;
    if (!reader.ok()) return std::nullopt;
    while (reader.next(raw)) lines.push_back(raw);
    reader.close();
  }
  if (lines.empty()) return std::nullopt;  // empty (or unreadable): left as it is
  fs.delete_file(extracted);
  return lines;
}

bool archive_holds_member(FileSystem& fs, const std::string& path, const std::string& member,
                          const std::function<void()>& poll) {
  ArchiveListing listing(fs);
  if (poll) poll();
  for (int status = listing.open(path, "*.*"); status == kOk; status = listing.next()) {
    if (listing.member_name() == member) return true;
    if (poll) poll();
  }
  return false;
}

ArchiveProber::ArchiveProber(FileSystem& fs, CommandRunner& runner, CommandOptions options,
                             std::string member)
    : fs_(fs),
      runner_(runner),
      own_{options},
      caller_{std::move(options)},
      member_(std::move(member)),
      thread_([this] { work(); }) {}

ArchiveProber::~ArchiveProber() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
  for (const Prober* prober : {&own_, &caller_}) {
    if (prober->scratch_tried && !prober->options.current_directory.empty()) {
      fs_.remove_scratch_directory(prober->options.current_directory);
    }
  }
}

void ArchiveProber::submit(int64_t id, std::string path, std::string command_line) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({id, std::move(path), std::move(command_line), false, {}});
  }
  queued_.notify_one();
}

ArchiveProber::Probe ArchiveProber::take(int64_t id, const std::function<void()>& while_waiting) {
  std::unique_lock lock(mutex_);
  // Jobs passed over are dropped; those the thread has not taken are not listed.
  while (!jobs_.empty() && jobs_.front().id < id) {
    jobs_.pop_front();
    ++base_;
  }
  next_ = std::max(next_, base_);
  if (jobs_.empty() || jobs_.front().id != id) return {};
  if (next_ == base_) {
    // Not begun: probed here rather than waited for.
    ++next_;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++base_;
    lock.unlock();
    return probe(caller_, job.path, job.command_line);
  }
  while (!jobs_.front().done) {
    if (listed_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  return std::move(jobs_.front().probe);
}

void ArchiveProber::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || next_ < base_ + jobs_.size(); });
    if (stopping_) return;
    size_t taken = next_++;
    // Nobody else looks at a job's path and command once it is taken.
    std::string path = std::move(jobs_[taken - base_].path);
    std::string command_line = std::move(jobs_[taken - base_].command_line);
    lock.unlock();
    Probe result = probe(own_, path, command_line);
    lock.lock();
    // A job passed over meanwhile is gone.
    if (taken >= base_) {
      Job& job = jobs_[taken - base_];
      job.probe = std::move(result);
      job.done = true;
      listed_.notify_one();
    }
  }
}

ArchiveProber::Probe ArchiveProber::probe(Prober& prober, const std::string& path,
                                          const std::string& command_line) {
  Probe result;
  result.holds_member = archive_holds_member(fs_, path, member_);
  if (!result.holds_member || command_line.empty()) return result;
  if (!prober.scratch_tried) {
    prober.scratch_tried = true;
    std::string directory;
    prober.options.current_directory.clear();
    if (fs_.make_scratch_directory(directory) == kOk) prober.options.current_directory = directory;
  }
  if (prober.options.current_directory.empty()) return result;
  result.description = extract_description(fs_, runner_, prober.options, command_line, member_);
  return result;
}

}  // namespace kobrix
