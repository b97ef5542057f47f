/*
 * Probes archives for one member, either ahead on the queue's thread or on the caller's thread.
 * Each probe lists the archive for the member and, when the member is found and a command line is
 * given, runs that command in a scratch directory and reads back the extracted file as description
 * lines. Submit pairs the caller's id with the queue's ticket in ids_. Take walks ids_ forward,
 * dropping lower ids and their queued jobs, so ids must be submitted and taken in rising order.
 * Each of the two Prober states makes its own scratch directory once, and the destructor removes
 * it after stopping the queue.
 */
#include "fms/archive_prober.h"

#include <memory>
#include <utility>

#include "archive/archive_listing.h"
#include "fms/description_file.h"

namespace kobrix {

std::optional<std::vector<std::string>> extract_description(FileSystem& fs, CommandRunner& runner,
                                                            const CommandOptions& options,
                                                            const std::string& command_line,
                                                            const std::string& member) {
  std::string extracted = options.current_directory + member;
  // A file left from an earlier extraction is deleted first, so finding it after the command shows
  // that this command produced it.
  if (fs.exists(extracted) == kOk) fs.delete_file(extracted);
  runner.run(command_line, options);
  if (fs.exists(extracted) != kOk) return std::nullopt;
  std::string text;
  if (read_whole_file(fs, extracted, text) != kOk) return std::nullopt;
  std::vector<std::string> lines = description_file_lines(text);
  if (lines.empty()) return std::nullopt;  // empty (or unreadable): left as it is
  fs.delete_file(extracted);
  return lines;
}

bool archive_holds_member(FileSystem& fs, const std::string& path, const std::string& member,
                          const std::function<void()>& poll) {
  ArchiveListing listing(fs);
  if (poll) poll();
  // The listing ends with false on any status other than kOk, or returns true on the first exact
  // name match.
  for (int status = listing.open(path, "*.*"); status == kOk; status = listing.next()) {
    if (listing.member_name() == member) return true;
    if (poll) poll();
  }
  return false;
}

class ArchiveProber::Job : public AheadQueue::Job {
 public:
  Job(ArchiveProber& owner, std::string path, std::string command_line)
      : owner_(owner), path_(std::move(path)), command_line_(std::move(command_line)) {}
  void run(AheadQueue::Runner runner) override {
    // Each thread uses its own Prober, so the two never share options or a scratch directory.
    Prober& prober = runner == AheadQueue::Runner::kThread ? owner_.own_ : owner_.caller_;
    probe_ = owner_.probe(prober, path_, command_line_);
  }
  Probe& probe() { return probe_; }

 private:
  ArchiveProber& owner_;
  const std::string path_;
  const std::string command_line_;
  Probe probe_;
};

ArchiveProber::ArchiveProber(FileSystem& fs, CommandRunner& runner, CommandOptions options,
                             std::string member, size_t depth)
    : fs_(fs),
      runner_(runner),
      own_{options},
      caller_{std::move(options)},
      member_(std::move(member)),
      queue_(depth) {}

ArchiveProber::~ArchiveProber() {
  queue_.stop();
  for (const Prober* prober : {&own_, &caller_}) {
    if (prober->scratch_tried && !prober->options.current_directory.empty()) {
      fs_.remove_scratch_directory(prober->options.current_directory);
    }
  }
}

void ArchiveProber::submit(int64_t id, std::string path, std::string command_line) {
  ids_.emplace_back(
      id, queue_.submit(std::make_unique<Job>(*this, std::move(path), std::move(command_line))));
  // submitted_ is one past the last ticket, so a take that empties ids_ drops every job still
  // queued.
  submitted_ = ids_.back().second + 1;
}

ArchiveProber::Probe ArchiveProber::take(int64_t id, const std::function<void()>& while_waiting) {
  // Jobs passed over are dropped; those the thread has not taken are not probed.
  while (!ids_.empty() && ids_.front().first < id) ids_.pop_front();
  // Example: ids 3, 5 and 9 hold tickets 0, 1 and 2. take(5) pops 3, drops the queued job with
  // ticket 0, then waits for ticket 1.
  queue_.drop_before(ids_.empty() ? submitted_ : ids_.front().second);
  if (ids_.empty() || ids_.front().first != id) return {};
  std::unique_ptr<AheadQueue::Job> taken = queue_.take(ids_.front().second, while_waiting);
  ids_.pop_front();
  if (!taken) return {};
  return std::move(static_cast<Job&>(*taken).probe());
}

ArchiveProber::Probe ArchiveProber::probe(Prober& prober, const std::string& path,
                                          const std::string& command_line) {
  Probe result;
  result.holds_member = archive_holds_member(fs_, path, member_);
  if (!result.holds_member || command_line.empty()) return result;
  // The scratch directory is tried only once per Prober. After a failure, the current directory
  // stays empty and each later probe returns only the listing result.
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
