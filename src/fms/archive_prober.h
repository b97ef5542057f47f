// Lists archives ahead of the analysis, on a thread of its own, to tell
// whether each holds the description file, and extracts the description
// file from those that do (DescriptionReader): opening and reading the
// thousands of archives an FMS file names, and decoding their members, is
// most of what the analysis waits for, and none of it depends
// on what the analysis does meanwhile (it writes only its own files). An
// archive the thread has not come to when the analysis asks for it is
// probed by the caller, with a reader (and scratch directory) of the
// caller's own, so that both share the work (AheadQueue).
//
// Threads: the prober's calls are made by one thread at a time (the prefetch
// submits from its reading thread and takes once it has joined it). Its probes
// run on the queue's thread, with a reader of that thread, or on the
// caller's inside take(), with the caller's reader; they
// touch the file system and the command runner, which must allow use from
// another thread (FileSystem::shared_between_threads), and while a prober
// lives the analysis runs no command itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_listing.h"
#include "commands/archive_commands.h"
#include "platform/ahead_queue.h"
#include "platform/command_runner.h"
#include "platform/file_system.h"

namespace kobrix {

// Runs `command_line` in `options.current_directory` (which it names) to
// extract `member` there, and reads the file it leaves: its lines, or nothing
// when there is no such file or it is empty (which is then left there). A
// file left over from before is deleted first, one read is deleted after.
std::optional<std::vector<std::string>> extract_description(FileSystem& fs, CommandRunner& runner,
                                                            const CommandOptions& options,
                                                            const std::string& command_line,
                                                            const std::string& member);

// Whether the archive at `path` lists a member named exactly `member` (byte
// for byte); one that cannot be listed holds none. `poll` (when given) is
// called before the listing and after every member that is not it.
bool archive_holds_member(FileSystem& fs, const std::string& path, const std::string& member,
                          const std::function<void()>& poll = {});

// What the analysis learns of one archive.
struct ArchiveProbe {
  bool holds_member = false;
  // The description file's lines, when it was extracted and not empty.
  std::optional<std::vector<std::string>> description;
  // The program of an archiver that needed a scratch directory when none
  // could be made (the description was not extracted); empty otherwise.
  std::string no_scratch_for;
};

// Looks into archives for the description file `member` (named exactly,
// byte for byte) and extracts it, one archive at a time, on the thread that
// calls it. Each archive is opened once: the listing and the extraction read
// the same open file.
// * When the extraction command runs one of the built-in archivers
//   (commands/archive_commands.h), the member's bytes are taken from the
//   archiver's extractor: no file is written, renamed, looked for or deleted,
//   and the lines are those of the file the command would have written.
// * Any other command is run in a scratch directory of the reader's own, made
//   when first needed and removed with the reader, and the file it leaves
//   is read (extract_description).
class DescriptionReader {
 public:
  // Runs commands with `runner` and `options` (whose current directory
  // becomes the scratch directory).
  DescriptionReader(FileSystem& fs, CommandRunner& runner, CommandOptions options,
                    std::string member);
  ~DescriptionReader();
  DescriptionReader(const DescriptionReader&) = delete;
  DescriptionReader& operator=(const DescriptionReader&) = delete;

  // Lists the archive at `path` (the path the analysis lists) and, when it
  // holds the member and `command_line` is not empty, extracts the member
  // as `command_line` would. `poll` as for archive_holds_member.
  ArchiveProbe probe(const std::string& path, const std::string& command_line,
                     const std::function<void()>& poll = {});

 private:
  std::optional<std::vector<std::string>> extract_builtin(ArchiveListing& listing,
                                                          const std::string& path,
                                                          const BuiltinExtraction& extraction);
  // The scratch directory's DOS path, made on the first call; empty when it
  // cannot be made.
  const std::string& scratch_directory();

  FileSystem& fs_;
  CommandRunner& runner_;
  CommandOptions options_;
  const std::string member_;
  bool in_memory_name_ = false;  // the member's file name is a plain DOS name
  bool scratch_tried_ = false;
};

class ArchiveProber {
 public:
  using Probe = ArchiveProbe;

  // Looks for the member named exactly `member` (byte for byte); extracts it
  // with `runner` and `options` (their current directory is the scratch
  // directory of the thread that probes). At most `depth` probes are made
  // ahead and not yet taken.
  ArchiveProber(FileSystem& fs, CommandRunner& runner, CommandOptions options, std::string member,
                size_t depth = 512);
  // Stops after the archive in hand (the rest are not listed) and removes
  // the scratch directories.
  ~ArchiveProber();
  ArchiveProber(const ArchiveProber&) = delete;
  ArchiveProber& operator=(const ArchiveProber&) = delete;

  // Queues the archive at `path` (the path the analysis would list), as
  // number `id`; ids rise from one call to the next. When it holds the
  // member, `command_line` (unless empty) extracts it.
  void submit(int64_t id, std::string path, std::string command_line = {});
  // What archive `id` gave: an archive that cannot be listed, and an id never
  // submitted, hold nothing. Probes it here when the thread has not begun
  // it, else waits for it, probing the next queued archives here and calling
  // `while_waiting` about every 10 ms meanwhile (it may throw; the prober
  // stays usable). Archives queued before `id` are passed over for good.
  Probe take(int64_t id, const std::function<void()>& while_waiting);

 private:
  class Job;

  DescriptionReader own_;     // the queue's thread
  DescriptionReader caller_;  // the caller of take()
  // The caller's: the ids submitted and not yet taken or passed over, with
  // their numbers in the queue, in order.
  std::deque<std::pair<int64_t, size_t>> ids_;
  size_t submitted_ = 0;
  AheadQueue queue_;
};

}  // namespace kobrix
