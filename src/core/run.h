// The state of one run: the platform it runs on, the settings, and the
// run-wide values the phases hand to each other.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/console.h"
#include "core/file_names.h"
#include "core/log.h"
#include "core/restore_plan.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"

namespace kobrix {

class WorkIndex;

class Run;

// Thrown by the run alone (Run::abort(), fatal(), stop()) to end it early;
// the program's entry catches it and hands it to Run::complete_stop(),
// which puts the files back and gives the exit code.
class RunStop : public std::exception {
 public:
  int exit_code() const { return exit_code_; }
  const char* what() const noexcept override { return "run stopped"; }

 private:
  friend class Run;
  explicit RunStop(int exit_code) : exit_code_(exit_code) {}
  int exit_code_;
};

struct Platform {
  FileSystem& fs;
  CommandRunner& runner;
  Clock& clock;
  Keyboard& keyboard;
  Terminal& terminal;
};

class Run;

// The file system as the run's phases and helper threads see it: the
// platform's, with every scratch directory noted in the run file before it
// is made and until it is gone, so that a run killed while it extracts
// leaves none behind for good.
class RunFileSystem : public FileSystemWrapper {
 public:
  RunFileSystem(FileSystem& base, Run& run);
  ~RunFileSystem() override;
  RunFileSystem(const RunFileSystem&) = delete;
  RunFileSystem& operator=(const RunFileSystem&) = delete;
  void remove_scratch_directory(std::string_view dos_path) override;

 private:
  Run& run_;
};

class Run {
  RunFileSystem run_fs_;  // first: `fs` refers to it

 public:
  explicit Run(Platform platform);
  // A run is one object: `settings` refers to the run's own settings.
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  FileSystem& fs;
  CommandRunner& runner;
  Clock& clock;
  Keyboard& keyboard;
  Terminal& terminal;  // the console's device; its error stream carries the stop messages
  Console console;
  Log log;

 private:
  Settings settings_;

 public:
  // Read-only for the phases: the settings are fixed once the configuration
  // has been read.
  const Settings& settings = settings_;
  // The settings to change: for the configuration reader (with the "/S"
  // expansion of FILESPEC lines it calls) and tests only; the phases never
  // call it.
  Settings& configure() { return settings_; }

  std::string start_time;   // HH:MM:SS, taken first
  std::string config_name;  // the configuration file as named
  // Held from the start of the run to its end (see run_kobrix()).
  std::unique_ptr<FileLock> config_lock;
  // The directories of the configuration file and of the board's files,
  // locked for the whole run (see run_kobrix()).
  std::vector<std::unique_ptr<FileLock>> directory_locks;
  std::set<std::string> locked_directories;  // their host paths

  // FFS hand-over.
  FfsNames ffs;
  std::vector<std::string> locations;  // location table: locations[n - 1] is location n
  uint32_t name_record_count = 0;      // name and work records written
  uint32_t location_record_count = 0;
  int64_t files_found = 0;
  std::string tab_record;  // 72 bytes when the tab file was made in this run

  // FMS hand-over.
  std::string current_fms;  // the FMSFILE entry being processed
  FmsNames fms;
  // The layout of the FMS file in hand: empty for the date layout, else the
  // header text of the top layout. It starts as FMSFORMAT; the first line of
  // an old FMS file may replace it (fms/fms_format.h, apply_header_check()),
  // and the next FMS file starts from what the last one left.
  std::string fms_format;
  // What the FMS phases keep of the FFS work file from one FMS file to the
  // next (fms/work_index.h).
  std::shared_ptr<const WorkIndex> work_index;
  // Whether the run has said that an archiver had no scratch directory.
  bool no_scratch_shown = false;
  // Raised by every step that opens the work file for writing, sorts it or
  // deletes it, so that what was kept of it is known to be out of date.
  uint64_t work_file_version = 0;

  // Log helpers: always, at level 2 and above, for duplicates (1 and 3+).
  void log_always(std::string_view prefix, std::string_view message);
  void log_detail(std::string_view prefix, std::string_view message);
  void log_duplicate(std::string_view prefix, std::string_view message);

  // Polls the keyboard; Esc (or a stop signal) aborts the run (abort()).
  // Any other key is consumed and lost.
  void poll();

  // Ends the run as the Esc key does: throws RunStop(255). The backups are
  // put back once the stop has reached the run's entry (complete_stop()),
  // after the unwinding has closed every file the phases held open; phases
  // therefore keep their open files in locals, never in the Run.
  [[noreturn]] void abort();

  // Runs an external or built-in command with the run's command options and
  // returns the runner's result (CommandRunner::run). `current_directory`
  // stands for the command's current directory (DOS path ending in "\";
  // empty for the working directory).
  int run_command(std::string_view command_line, const std::string& current_directory = {});
  // The run's command options for the archivers (from the settings) with
  // `current_directory`: an archiver's own error output is shown only at
  // LOGLEVEL 3 and above. run_command() shows a program's errors always.
  CommandOptions command_options(const std::string& current_directory = {}) const;

  // True the first time it is called with `key` in this run: for problems
  // said once a run (a configured command that cannot be found).
  bool first_report(const std::string& key);

  // Runs the sorter ("SORTER FILE OPTIONS"). A sorter that cannot be started
  // (one that cannot be found is named) or a built-in one that fails (a full
  // disk) stops the run with fatal():
  // the steps after a sort rely on its order, and merging an unsorted file
  // would drop entries and their descriptions.
  void run_sorter(const std::string& file, std::string_view options);

  // Kept by the steps that back up a board file before they change it (the
  // index files, each FMS file, the listing): note_backed_up() once the
  // backup is complete, note_created() when there was no file to back up. A
  // stop puts back only the files named so: a backup left by an earlier run
  // or a half-made one is never copied over a file, and a file the run
  // created is deleted, so that the board is as it was before the run.
  // Each call saves what a stop would do in the run file (restore_plan.h)
  // of the configuration file before the step changes the file; a run file
  // that cannot be written stops the run (fatal()). Steps run without a
  // configuration file name keep no run file.
  void note_backed_up(const std::string& file, const std::string& backup);
  void note_created(const std::string& file);
  // Called before a file the run has already taken over is backed up again
  // (the listing, once per FMS file): until note_backed_up() a stop leaves
  // it as it is, since its backup is being replaced.
  void note_backing_up(const std::string& file);

  // What a stop would do now: delete the working files, then restore the
  // index files, the current FMS file and the listing (or delete them, when
  // the run created them), in this order.
  std::vector<RestoreStep> restore_plan() const;

  // Scratch directories, noted in the run file before they are made and
  // while they exist (from any thread). A directory that cannot be noted is
  // not made: 0 or the result code of the run file's write.
  int note_scratch_directory(const std::string& dos_path);
  void forget_scratch_directory(const std::string& dos_path);

  // Checked before the configuration is read. Empty when the run file and
  // its temporary name are kobrix's own or absent, else the name of the one
  // that is a file of somebody else's: the run must not go on, since it
  // would overwrite that file.
  std::string foreign_run_file();
  // Removes the scratch directories that the run file of an earlier run
  // lists (with what an extraction left in them), before the configuration
  // is read and its directories walked.
  void remove_left_scratch_directories();

  // The files a configuration names: the board's files with their backups,
  // and the working files. The restore of an earlier run's run file touches
  // no other file.
  struct NamedFiles {
    std::set<std::pair<std::string, std::string>> backed_up;  // file, its backup
    std::set<std::string> deletable;  // board files a run may create, working files
  };
  // Called before the first phase: when the run file of an earlier run is
  // there, that run did not finish its restore (or was killed), and its
  // files are put back now, before this run backs anything up. Only the
  // steps whose files `named` holds are performed, and a backup is put back
  // only when it has the size the run file recorded; any other step is
  // shown and logged and left alone. A restore that fails or finds an
  // incomplete backup stops the run (fatal()) and leaves the run file for
  // the next.
  void recover_unfinished_run(const NamedFiles& named);

  // Removes the run file at the end of a run; called by the run's end.
  void finish_run_file();

  // A host failure the run cannot go on from (a write that fails, a full
  // disk): message on screen, on the error stream and as "!" log line at
  // once, then RunStop(1); the backups are put back as on Esc by
  // complete_stop().
  [[noreturn]] void fatal(std::string_view what, int result_code);
  // The same with the reason in words: "`what` failed (`reason`)!".
  [[noreturn]] void fail(std::string_view what, std::string_view reason);
  // fatal() unless result_code is 0.
  void check(int result_code, std::string_view what) {
    if (result_code != 0) fatal(what, result_code);
  }
  // The same for `what` followed by `name` ("Writing " and a file name), put
  // together only when it is shown: record loops check every write.
  void check(int result_code, std::string_view what, std::string_view name) {
    if (result_code != 0) fatal(std::string(what) + std::string(name), result_code);
  }

  // Ends the run when the scan found no file at all ("No Files to Process!",
  // shown and logged by the scan): once the stop has reached the run's entry
  // (complete_stop()) the board is left as the run found it: the working
  // files and the index files the run created are deleted, the index files
  // it had taken over are copied back from their backups, which stay; then
  // the closing log lines. Exit code 0, or 1 when a file cannot be put back
  // (the run file stays for the next run).
  [[noreturn]] void stop_nothing_found();

  // Which files a foreseen stop (stop()) puts back.
  enum class PutBack {
    kListing,     // the FMS file in hand and the listing; the index stays as rebuilt
    kEverything,  // every file the run took over
  };
  // A stop the run foresees, once its message has been shown and logged
  // (the line-length stop of the analysis): the working files are deleted
  // and the files of `what` put back from their backups, which stay; then
  // the closing log lines and RunStop(exit_code). The put-back is done by
  // complete_stop() as for abort() and fatal(), and checked the same way.
  // Only the run throws RunStop: the phases call abort(), fatal(), stop()
  // or stop_nothing_found().
  [[noreturn]] void stop(int exit_code, PutBack what);

  // Whether the file `name` is there (FileSystem::exists()); a search that
  // fails (is_absent() does not tell the answer) stops the run with fatal().
  bool file_exists(const std::string& name);

  // A list of the settings is full: "!" on screen and `message` logged with
  // prefix "!" at every log level ("Too Many FileSpecs!"). The message itself
  // is shown once, by show_list_full_messages().
  void report_list_full(std::string_view message);
  // Shows each distinct message of report_list_full() on a line of its own,
  // in white, when the configuration has been read (the "!" marks stand on
  // the line that is then cleared, and plain mode shows only final lines).
  void show_list_full_messages();

  // Called by the run's entry when a RunStop arrives: performs the restore
  // and the closing lines that abort(), fatal(), stop() or
  // stop_nothing_found() left pending and returns the stop's exit code.
  // Every put-back is checked: one that fails is reported as a host failure
  // ("Restoring ... failed (...)!", exit code 1) and the run file is kept,
  // holding what is left to put back, for the next run. Never throws.
  int complete_stop(const RunStop& stop);

 private:
  enum class PendingStop { kNone, kAbort, kFatal, kNothingFound, kForeseen };
  // Performs `steps`; returns 0 when every one worked, else the first
  // failure's result code, with `what` naming it. The steps that failed go
  // to `left` when given. With `keep_backups` the backups put back stay, and
  // a file that equals its backup is left as it is.
  int perform(const std::vector<RestoreStep>& steps, std::string* what = nullptr,
              std::vector<RestoreStep>* left = nullptr, bool keep_backups = false,
              bool show_steps = true);
  // The restore of a stop: performs `steps`; when one fails, reports it (as
  // fatal() does, without throwing) and saves what is left in the run file.
  // Returns whether everything was put back.
  bool put_back(const std::vector<RestoreStep>& steps, bool keep_backups, bool show_steps = true);
  std::vector<RestoreStep> listing_restore_plan() const;
  // Shows and logs a host failure as fatal() does, without the stop.
  void report_failure(std::string_view what, int result_code);
  void report_failure_text(std::string_view what, std::string_view reason);
  void show_failure(const std::string& message);
  void change_taken_over(const std::string& file, const std::optional<std::string>& backup);
  int save_run_file(std::string& what);
  int delete_if_exists(const std::string& name);

  struct TakenOver {
    std::string backup;  // empty when the run created the file
    int64_t backup_size = -1;
  };
  PendingStop pending_stop_ = PendingStop::kNone;
  PutBack pending_put_back_ = PutBack::kEverything;
  // Guards the run file, what it lists and its writes: scratch directories
  // are noted from helper threads.
  std::mutex run_file_mutex_;
  std::map<std::string, TakenOver> taken_over_;
  std::vector<RestoreStep> planned_;             // restore_plan() as last saved
  std::set<std::string> scratch_;                // scratch directories that exist
  bool run_file_written_ = false;                // the run file is this run's
  std::vector<std::string> list_full_messages_;  // distinct, in order
  std::vector<std::string> reported_;            // first_report() keys
  std::string stop_signal_;  // the signal an abort came from ("SIGTERM"); empty for Esc
};

}  // namespace kobrix
