#include "core/run.h"

#include <algorithm>

#include "core/screens.h"
#include "core/version.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

// A backup that is not as the run file recorded it (shorter after a power
// loss, another file altogether): never put back.
constexpr int kBackupIncomplete = -10;

// The size of a file; -1 when it cannot be opened, with the open's result in
// `status` when given.
int64_t size_of(FileSystem& fs, std::string_view name, int* status = nullptr) {
  std::unique_ptr<File> file;
  int rc = fs.open(name, OpenMode::kRead, file);
  if (status != nullptr) *status = rc;
  if (rc != kOk) return -1;
  auto size = static_cast<int64_t>(file->size());
  file->close();
  return size;
}

std::string describe_result(int code) {
  if (code == kBackupIncomplete) return "backup incomplete";
  return result_text(code);
}

}  // namespace

RunFileSystem::RunFileSystem(FileSystem& base, Run& run) : FileSystemWrapper(base), run_(run) {
  base.set_scratch_notice([this](const std::string& dos_path, bool made) {
    if (!made) {
      run_.forget_scratch_directory(dos_path);
      return kOk;
    }
    return run_.note_scratch_directory(dos_path);
  });
}

RunFileSystem::~RunFileSystem() {
  base().set_scratch_notice({});
}

void RunFileSystem::remove_scratch_directory(std::string_view dos_path) {
  FileSystemWrapper::remove_scratch_directory(dos_path);
  run_.forget_scratch_directory(std::string(dos_path));
}

Run::Run(Platform platform)
    : run_fs_(platform.fs, *this),
      fs(run_fs_),
      runner(platform.runner),
      clock(platform.clock),
      keyboard(platform.keyboard),
      terminal(platform.terminal),
      console(platform.terminal, platform.clock),
      log(platform.fs, platform.clock) {}

void Run::log_always(std::string_view prefix, std::string_view message) {
  log.write(prefix, message);
}

void Run::log_detail(std::string_view prefix, std::string_view message) {
  if (settings.log_detail()) log.write(prefix, message);
}

void Run::log_duplicate(std::string_view prefix, std::string_view message) {
  if (settings.log_duplicates()) log.write(prefix, message);
}

void Run::poll() {
  if (keyboard.read_key() == kKeyEsc) {
    stop_signal_ = keyboard.stop_signal();
    abort();
  }
}

void Run::abort() {
  pending_stop_ = PendingStop::kAbort;
  throw RunStop(255);
}

CommandOptions Run::command_options(const std::string& current_directory) const {
  CommandOptions options;
  // An archiver's complaints (a damaged archive) would fill the screen and
  // the cron mail; they are wanted only at the most detailed log level.
  options.show_errors = settings.LOGLEVEL >= 3;
  options.workdir = settings.WORKDIR;
  options.noswap = settings.NOSWAP;
  options.use_ems = settings.USEEMS;
  options.use_xms = settings.USEXMS;
  options.current_directory = current_directory;
  return options;
}

int Run::run_command(std::string_view command_line, const std::string& current_directory) {
  CommandOptions options = command_options(current_directory);
  options.show_errors = true;
  return runner.run(command_line, options);
}

void Run::run_sorter(const std::string& file, std::string_view options) {
  if (file == ffs.work_file) ++work_file_version;
  int rc = run_command(settings.SORTER + " " + file + " " + std::string(options));
  if (rc == kFileNotFound) {
    // Name the program, not the file it was to sort.
    std::string program = parse_command_line(settings.SORTER).program;
    if (!runner.can_find(program)) {
      fail("Sorting " + file,
           "SORTER program " + (program.empty() ? "(none)" : program) + " not found");
    }
  }
  check(rc, "Sorting " + file);
}

bool Run::first_report(const std::string& key) {
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
  reported_.push_back(key);
  return true;
}

void Run::fatal(std::string_view what, int result_code) {
  report_failure_text(what, describe_result(result_code));
  pending_stop_ = PendingStop::kFatal;
  throw RunStop(1);
}

void Run::fail(std::string_view what, std::string_view reason) {
  report_failure_text(what, reason);
  pending_stop_ = PendingStop::kFatal;
  throw RunStop(1);
}

void Run::stop_nothing_found() {
  pending_stop_ = PendingStop::kNothingFound;
  throw RunStop(0);
}

void Run::report_failure(std::string_view what, int result_code) {
  report_failure_text(what, describe_result(result_code));
}

void Run::report_failure_text(std::string_view what, std::string_view reason) {
  show_failure(std::string(what) + " failed (" + std::string(reason) + ")!");
}

void Run::show_failure(const std::string& message) {
  console.blank_lines(1);
  console.set_colour(kWhite, kRed);
  console.write(" " + message + " ");
  console.set_colour(kLightGrey, kBlack);
  console.blank_lines(1);
  terminal.write_error_line(message);
  log_always("!", message);
}

bool Run::file_exists(const std::string& name) {
  if (name.empty()) return false;
  int rc = fs.exists(name);
  if (rc == kOk) return true;
  if (!is_absent(rc)) fatal("Looking up " + name, rc);
  return false;
}

void Run::stop(int exit_code, PutBack what) {
  pending_stop_ = PendingStop::kForeseen;
  pending_put_back_ = what;
  throw RunStop(exit_code);
}

bool Run::put_back(const std::vector<RestoreStep>& steps, bool keep_backups, bool show_steps) {
  std::string what;
  std::vector<RestoreStep> left;
  int rc = perform(steps, &what, &left, keep_backups, show_steps);
  if (rc == kOk) return true;
  show_failure(what + " failed (" + describe_result(rc) +
               ")! The run file keeps it for the next run");
  // The run file names only what is left; when it cannot be rewritten, the
  // one saved last still covers it.
  std::lock_guard guard(run_file_mutex_);
  planned_ = std::move(left);
  std::string ignored;
  save_run_file(ignored);
  return false;
}

void Run::report_list_full(std::string_view message) {
  console.write("!");
  log_always("!", message);
  if (std::find(list_full_messages_.begin(), list_full_messages_.end(), message) ==
      list_full_messages_.end()) {
    list_full_messages_.emplace_back(message);
  }
}

void Run::show_list_full_messages() {
  if (list_full_messages_.empty()) return;
  int foreground = console.foreground();
  console.set_colour(kWhite);
  for (const std::string& message : list_full_messages_) console.write_line(message);
  console.set_colour(foreground);
  list_full_messages_.clear();
}

int Run::complete_stop(const RunStop& stop) {
  PendingStop pending = pending_stop_;
  pending_stop_ = PendingStop::kNone;
  bool restored = true;
  int exit_code = stop.exit_code();
  switch (pending) {
    case PendingStop::kNone:
      break;
    case PendingStop::kNothingFound:
      // Quietly: "No Files to Process!" stays the last line on the screen.
      restored = put_back(restore_plan(), true, false);
      break;
    case PendingStop::kAbort:
      console.blank_lines(2);
      restored = put_back(restore_plan(), false);
      console.blank_lines(1);
      abort_animation(console);
      log_always("!", stop_signal_.empty() ? std::string("aborted from keyboard")
                                           : "aborted by " + stop_signal_);
      break;
    case PendingStop::kFatal:
      restored = put_back(restore_plan(), false);
      break;
    case PendingStop::kForeseen:
      restored = put_back(
          pending_put_back_ == PutBack::kListing ? listing_restore_plan() : restore_plan(), true);
      break;
  }
  if (pending != PendingStop::kNone) {
    log_always("+", kEndLine);
    log_always("", "");
    // A foreseen stop's message stays the last line on the screen.
    if (pending != PendingStop::kForeseen && pending != PendingStop::kNothingFound) {
      console.set_colour(kLightGrey, kBlack);
      console.blank_lines(1);
    }
  }
  // What could not be put back stays in the run file for the next run, and
  // the run ends as a host failure whatever stopped it.
  console.finish();
  if (!restored) return 1;
  finish_run_file();
  return exit_code;
}

void Run::note_backed_up(const std::string& file, const std::string& backup) {
  change_taken_over(file, backup);
}

int Run::note_scratch_directory(const std::string& dos_path) {
  std::lock_guard guard(run_file_mutex_);
  scratch_.insert(dos_path);
  std::string what;
  int rc = save_run_file(what);
  if (rc != kOk) scratch_.erase(dos_path);
  return rc;
}

void Run::forget_scratch_directory(const std::string& dos_path) {
  std::lock_guard guard(run_file_mutex_);
  if (scratch_.erase(dos_path) == 0) return;
  // Kept in the run file when it cannot be written: the next run finds the
  // directory gone.
  std::string what;
  save_run_file(what);
}

void Run::note_backing_up(const std::string& file) {
  if (taken_over_.count(file) != 0) change_taken_over(file, std::nullopt);
}

void Run::note_created(const std::string& file) {
  change_taken_over(file, std::string());
}

// The change counts only once it is in the run file: when that cannot be
// written, the file has not been changed yet and a stop must leave it alone
// (a copy back that failed half-way would damage it).
void Run::change_taken_over(const std::string& file, const std::optional<std::string>& backup) {
  // The backup's size as it is now, complete: the restore checks it.
  int64_t size = -1;
  if (backup && !backup->empty()) {
    // A backup that cannot be measured cannot be checked when it is put
    // back: the run stops while the file it covers is still there.
    int status = kOk;
    size = size_of(fs, *backup, &status);
    if (status != kOk) fatal("Reading " + *backup, status);
  }
  std::string what;
  int rc = kOk;
  {
    std::lock_guard guard(run_file_mutex_);
    std::map<std::string, TakenOver> previous = taken_over_;
    if (backup) {
      taken_over_[file] = TakenOver{*backup, size};
    } else {
      taken_over_.erase(file);
    }
    planned_ = restore_plan();
    rc = save_run_file(what);
    if (rc != kOk) {
      taken_over_ = std::move(previous);
      planned_ = restore_plan();
    }
  }
  if (rc != kOk) fatal(what, rc);
}

std::vector<RestoreStep> Run::restore_plan() const {
  std::vector<RestoreStep> steps;
  auto remove = [&](const std::string& name) {
    if (!name.empty()) steps.push_back({RestoreStep::Kind::kDelete, name, {}});
  };
  // The working files go first: on a full disk their space lets the copies
  // back succeed.
  if (!current_fms.empty()) {
    remove(fms.srt);
    remove(fms.ext);
    remove(fms.wrk);
  }
  remove(ffs.work_file);
  std::vector<std::string> files = {settings.NAMEFILE, settings.LOCATIONFILE, settings.TABFILE};
  if (!current_fms.empty()) {
    files.push_back(current_fms);
    files.push_back(settings.FMSALPHA);
  }
  for (const std::string& file : files) {
    auto taken = taken_over_.find(file);
    if (file.empty() || taken == taken_over_.end()) continue;
    if (taken->second.backup.empty()) {
      remove(file);
    } else {
      steps.push_back(
          {RestoreStep::Kind::kRestore, file, taken->second.backup, taken->second.backup_size});
    }
  }
  return steps;
}

std::vector<RestoreStep> Run::listing_restore_plan() const {
  std::vector<RestoreStep> steps = restore_plan();
  std::erase_if(steps, [&](const RestoreStep& step) {
    return step.file == settings.NAMEFILE || step.file == settings.LOCATIONFILE ||
           step.file == settings.TABFILE;
  });
  return steps;
}

int Run::perform(const std::vector<RestoreStep>& steps, std::string* what,
                 std::vector<RestoreStep>* left, bool keep_backups, bool show_steps) {
  int first = kOk;
  auto failed = [&](const RestoreStep& step, int rc, const std::string& text) {
    if (left != nullptr) left->push_back(step);
    if (first != kOk) return;
    first = rc;
    if (what != nullptr) *what = text;
  };
  for (const RestoreStep& step : steps) {
    if (step.kind == RestoreStep::Kind::kScratch) {
      if (int rc = fs.remove_left_scratch_directory(step.file); rc != kOk) {
        failed(step, rc, "Removing " + step.file);
      }
      continue;
    }
    if (step.kind == RestoreStep::Kind::kDelete) {
      if (int rc = delete_if_exists(step.file); rc != kOk) {
        failed(step, rc, "Deleting " + step.file);
      }
      continue;
    }
    // A backup that is not there was put back before (it goes once it has
    // been); one that cannot be looked up is a put-back that failed.
    if (int rc = fs.exists(step.backup); rc != kOk) {
      if (!is_absent(rc)) failed(step, rc, "Restoring " + step.file);
      continue;
    }
    // Only a backup as complete as when it was made is put back; the file
    // and the backup stay as they are otherwise.
    if (step.backup_size < 0 || size_of(fs, step.backup) != step.backup_size) {
      failed(step, kBackupIncomplete, "Restoring " + step.file);
      continue;
    }
    if (keep_backups) {
      // The file as the run found it needs nothing (a kept index the empty
      // scan did not change); the stop's last line stays on the screen.
      std::string file_bytes, backup_bytes;
      if (read_whole_file(fs, step.file, file_bytes) == kOk &&
          read_whole_file(fs, step.backup, backup_bytes) == kOk && file_bytes == backup_bytes) {
        continue;
      }
    }
    if (show_steps) {
      show_heading(console, "Restoring ", step.file);
      console.write_line();
    }
    log_detail("+", "Restoring " + step.file);
    int rc = fs.copy_file(step.backup, step.file);
    if (rc == kOk && fs.exists(step.file) == kOk) {
      if (!keep_backups) fs.delete_file(step.backup);
    } else {
      failed(step, rc != kOk ? rc : kGeneralFailure, "Restoring " + step.file);
    }
  }
  return first;
}

int Run::save_run_file(std::string& what) {
  if (config_name.empty()) return kOk;  // steps run on their own, without a configuration file
  std::string name = run_file_name(config_name);
  std::string temporary = name.substr(0, name.size() - 1) + "~";
  std::vector<RestoreStep> steps = planned_;
  for (const std::string& directory : scratch_) {
    steps.push_back({RestoreStep::Kind::kScratch, directory, {}});
  }
  int rc = write_whole_file(fs, temporary, run_file_text(steps));
  if (rc == kOk) rc = fs.rename_file(temporary, name);
  if (rc != kOk) {
    fs.delete_file(temporary);
    what = "Writing " + name;
    return rc;
  }
  run_file_written_ = true;
  return kOk;
}

namespace {

// The lines of a run file; none when it is not there. A read that fails
// leaves its status in `status` when given.
std::vector<std::string> run_file_lines(FileSystem& fs, const std::string& name,
                                        int* status = nullptr) {
  std::vector<std::string> lines;
  if (fs.exists(name) != kOk) return lines;
  LineReader reader(fs, name);
  for (std::string line; reader.next(line);) lines.push_back(line);
  if (status != nullptr) *status = reader.result();
  reader.close();
  return lines;
}

std::string temporary_run_file_name(const std::string& name) {
  return name.substr(0, name.size() - 1) + "~";
}

}  // namespace

std::string Run::foreign_run_file() {
  if (config_name.empty()) return {};
  std::string name = run_file_name(config_name);
  for (const std::string& file : {name, temporary_run_file_name(name)}) {
    if (fs.exists(file) != kOk) continue;
    // An empty file holds nothing to lose (a run file the power cut short).
    if (size_of(fs, file) == 0) continue;
    std::vector<std::string> lines = run_file_lines(fs, file);
    if (lines.empty() || lines.front() != kRunFileHeader) return file;
  }
  return {};
}

void Run::remove_left_scratch_directories() {
  if (config_name.empty()) return;
  std::vector<RestoreStep> scratch;
  for (const RestoreStep& step : parse_run_file(run_file_lines(fs, run_file_name(config_name)))) {
    if (step.kind == RestoreStep::Kind::kScratch) scratch.push_back(step);
  }
  // A directory that cannot go is tried again with the run file's restore.
  perform(scratch);
}

void Run::recover_unfinished_run(const NamedFiles& named) {
  if (config_name.empty()) return;
  std::string name = run_file_name(config_name);
  std::string temporary = temporary_run_file_name(name);
  // A run file that was being rewritten when its run was killed: the run
  // file itself is the one that counts.
  if (fs.exists(temporary) == kOk) fs.delete_file(temporary);
  if (!file_exists(name)) return;
  int read_status = kOk;
  std::vector<std::string> lines = run_file_lines(fs, name, &read_status);
  check(read_status, "Reading ", name);
  std::vector<RestoreStep> steps;
  std::vector<std::string> ignored;
  for (RestoreStep& step : parse_run_file(lines)) {
    bool agrees = false;
    switch (step.kind) {
      case RestoreStep::Kind::kDelete:
        agrees = named.deletable.contains(step.file);
        break;
      case RestoreStep::Kind::kRestore:
        agrees = named.backed_up.contains({step.file, step.backup});
        break;
      case RestoreStep::Kind::kScratch:
        agrees = true;
        break;
    }
    if (agrees) {
      steps.push_back(std::move(step));
    } else {
      ignored.push_back(step.kind == RestoreStep::Kind::kRestore ? step.backup : step.file);
    }
  }
  if (steps.empty() && ignored.empty()) {
    fs.delete_file(name);
    return;
  }

  const std::string message = "Unfinished Run Found! Restoring its Backups";
  log_always("!", message);
  console.set_colour(kWhite);
  console.blank_lines(1);
  console.write_line(message);
  // What the configuration does not name is not this run's to touch: an
  // earlier configuration's, or not written by a run at all.
  for (const std::string& file : ignored) {
    std::string line = "Not Named by " + config_name + ", Left as It Is: " + file;
    log_always("!", line);
    console.write_line(line);
  }
  std::string what;
  if (int rc = perform(steps, &what); rc != kOk) fatal(what, rc);
  if (fs.delete_file(name) != kOk) write_whole_file(fs, name, run_file_text({}));
}

void Run::finish_run_file() {
  if (!run_file_written_) return;
  std::string name = run_file_name(config_name);
  // A run file that cannot go is emptied: it must not put this run's files
  // back at the next start.
  if (delete_if_exists(name) != kOk) write_whole_file(fs, name, run_file_text({}));
  // The run is over only once that is on the disk, with every new file of
  // the run beside it.
  fs.sync_directory_of(name);
  run_file_written_ = false;
}

int Run::delete_if_exists(const std::string& name) {
  if (name.empty()) return kOk;
  if (int rc = fs.exists(name); rc != kOk) return is_absent(rc) ? kOk : rc;
  return fs.delete_file(name);
}

}  // namespace kobrix
