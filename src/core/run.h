// The state of one run: the platform it runs on, the settings, and the
// run-wide values the phases hand to each other.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Thrown to end the run early once its stop has been handled (messages shown,
// files restored); the program's entry catches it and exits with the code.
class RunStop : public std::exception {
 public:
  explicit RunStop(int exit_code) : exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }
  const char* what() const noexcept override { return "run stopped"; }

 private:
  int exit_code_;
};

struct Platform {
  FileSystem& fs;
  CommandRunner& runner;
  Clock& clock;
  Keyboard& keyboard;
  Terminal& terminal;
};

class Run {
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
  // The run's command options (from the settings) with `current_directory`.
  CommandOptions command_options(const std::string& current_directory = {}) const;

  // Runs the sorter ("SORTER FILE OPTIONS"). A sorter that cannot be started
  // or a built-in one that fails (a full disk) stops the run with fatal():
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

  // Called before the first phase: when the run file of an earlier run is
  // there, that run did not finish its restore (or was killed), and its
  // files are put back now, before this run backs anything up. A restore
  // that fails stops the run (fatal()) and leaves the run file for the next.
  void recover_unfinished_run();

  // Removes the run file at the end of a run; called by the run's end.
  void finish_run_file();

  // A host failure the run cannot go on from (a write that fails, a full
  // disk): message on screen, on the error stream and as "!" log line at
  // once, then RunStop(1); the backups are put back as on Esc by
  // complete_stop().
  [[noreturn]] void fatal(std::string_view what, int result_code);
  // fatal() unless result_code is 0.
  void check(int result_code, std::string_view what) {
    if (result_code != 0) fatal(what, result_code);
  }
  // The same for `what` followed by `name` ("Writing " and a file name), put
  // together only when it is shown: record loops check every write.
  void check(int result_code, std::string_view what, std::string_view name) {
    if (result_code != 0) fatal(std::string(what) + std::string(name), result_code);
  }

  // A list of the settings is full: "!" on screen and `message` logged with
  // prefix "!" at every log level ("Too Many FileSpecs!").
  void report_list_full(std::string_view message);

  // Called by the run's entry when a RunStop arrives: performs the restore
  // and the closing lines that abort() and fatal() left pending (nothing for
  // any other stop) and returns the stop's exit code. Never throws.
  int complete_stop(const RunStop& stop);

 private:
  enum class PendingStop { kNone, kAbort, kFatal };
  // Performs `steps`; returns 0 when every one worked, else the first
  // failure's result code, with `what` naming it.
  int perform(const std::vector<RestoreStep>& steps, std::string* what = nullptr);
  void change_taken_over(const std::string& file, const std::optional<std::string>& backup);
  int save_run_file(std::string& what);
  int delete_if_exists(const std::string& name);

  PendingStop pending_stop_ = PendingStop::kNone;
  std::map<std::string, std::string> taken_over_;  // file -> its backup; empty when created
  bool run_file_written_ = false;                  // the run file is this run's
};

}  // namespace kobrix
