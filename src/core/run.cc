#include "core/run.h"

#include "core/screens.h"
#include "core/version.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

std::string describe_result(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kAccessDenied:
      return "access denied";
    case kWriteProtected:
      return "write protected";
    case kDiskFull:
      return "disk full";
    case kGeneralFailure:
      return "general failure";
    case kCopyShortWrite:
      return "short write";
    default:
      return "error " + std::to_string(code);
  }
}

}  // namespace

Run::Run(Platform platform)
    : fs(platform.fs),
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
  if (keyboard.read_key() == kKeyEsc) abort();
}

void Run::abort() {
  pending_stop_ = PendingStop::kAbort;
  throw RunStop(255);
}

CommandOptions Run::command_options(const std::string& current_directory) const {
  CommandOptions options;
  options.workdir = settings.WORKDIR;
  options.noswap = settings.NOSWAP;
  options.use_ems = settings.USEEMS;
  options.use_xms = settings.USEXMS;
  options.current_directory = current_directory;
  return options;
}

int Run::run_command(std::string_view command_line, const std::string& current_directory) {
  return runner.run(command_line, command_options(current_directory));
}

void Run::run_sorter(const std::string& file, std::string_view options) {
  if (file == ffs.work_file) ++work_file_version;
  check(run_command(settings.SORTER + " " + file + " " + std::string(options)), "Sorting " + file);
}

void Run::fatal(std::string_view what, int result_code) {
  std::string message = std::string(what) + " failed (" + describe_result(result_code) + ")!";
  console.blank_lines(1);
  console.set_colour(kWhite, kRed);
  console.write(" " + message + " ");
  console.set_colour(kLightGrey, kBlack);
  console.blank_lines(1);
  terminal.write_error_line(message);
  log_always("!", message);
  pending_stop_ = PendingStop::kFatal;
  throw RunStop(1);
}

void Run::report_list_full(std::string_view message) {
  console.write("!");
  log_always("!", message);
}

int Run::complete_stop(const RunStop& stop) {
  PendingStop pending = pending_stop_;
  pending_stop_ = PendingStop::kNone;
  bool restored = true;
  switch (pending) {
    case PendingStop::kNone:
      break;
    case PendingStop::kAbort:
      console.blank_lines(2);
      restored = perform(restore_plan()) == kOk;
      console.blank_lines(1);
      abort_animation(console);
      log_always("!", "aborted from keyboard");
      log_always("+", kEndLine);
      log_always("", "");
      console.set_colour(kLightGrey, kBlack);
      console.blank_lines(1);
      break;
    case PendingStop::kFatal:
      restored = perform(restore_plan()) == kOk;
      log_always("+", kEndLine);
      log_always("", "");
      console.set_colour(kLightGrey, kBlack);
      console.blank_lines(1);
      break;
  }
  // What could not be put back stays in the run file for the next run.
  if (restored) finish_run_file();
  console.finish();
  return stop.exit_code();
}

void Run::note_backed_up(const std::string& file, const std::string& backup) {
  change_taken_over(file, backup);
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
  std::map<std::string, std::string> previous = taken_over_;
  if (backup) {
    taken_over_[file] = *backup;
  } else {
    taken_over_.erase(file);
  }
  std::string what;
  if (int rc = save_run_file(what); rc != kOk) {
    taken_over_ = std::move(previous);
    fatal(what, rc);
  }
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
    if (taken->second.empty()) {
      remove(file);
    } else {
      steps.push_back({RestoreStep::Kind::kRestore, file, taken->second});
    }
  }
  return steps;
}

int Run::perform(const std::vector<RestoreStep>& steps, std::string* what) {
  int first = kOk;
  auto failed = [&](int rc, const std::string& text) {
    if (first != kOk) return;
    first = rc;
    if (what != nullptr) *what = text;
  };
  for (const RestoreStep& step : steps) {
    if (step.kind == RestoreStep::Kind::kDelete) {
      if (int rc = delete_if_exists(step.file); rc != kOk) failed(rc, "Deleting " + step.file);
      continue;
    }
    if (fs.exists(step.backup) != kOk) continue;
    log_detail("+", "Restoring " + step.file);
    show_heading(console, "Restoring ", step.file);
    console.write_line();
    int rc = fs.copy_file(step.backup, step.file);
    if (rc == kOk && fs.exists(step.file) == kOk) {
      fs.delete_file(step.backup);
    } else {
      failed(rc != kOk ? rc : kGeneralFailure, "Restoring " + step.file);
    }
  }
  return first;
}

int Run::save_run_file(std::string& what) {
  if (config_name.empty()) return kOk;  // steps run on their own, without a configuration file
  std::string name = run_file_name(config_name);
  std::string temporary = name.substr(0, name.size() - 1) + "~";
  int rc = write_whole_file(fs, temporary, run_file_text(restore_plan()));
  if (rc == kOk) rc = fs.rename_file(temporary, name);
  if (rc != kOk) {
    fs.delete_file(temporary);
    what = "Writing " + name;
    return rc;
  }
  run_file_written_ = true;
  return kOk;
}

void Run::recover_unfinished_run() {
  if (config_name.empty()) return;
  std::string name = run_file_name(config_name);
  if (fs.exists(name) != kOk) return;
  std::vector<std::string> lines;
  LineReader reader(fs, name);
  for (std::string line; reader.next(line);) lines.push_back(line);
  reader.close();
  std::vector<RestoreStep> steps = parse_run_file(lines);
  if (steps.empty()) {
    fs.delete_file(name);
    return;
  }

  const std::string message = "Unfinished Run Found! Restoring its Backups";
  log_always("!", message);
  console.set_colour(kWhite);
  console.blank_lines(1);
  console.write_line(message);
  std::string what;
  if (int rc = perform(steps, &what); rc != kOk) fatal(what, rc);
  if (fs.delete_file(name) != kOk) write_whole_file(fs, name, "");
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
  if (name.empty() || fs.exists(name) != kOk) return kOk;
  return fs.delete_file(name);
}

}  // namespace kobrix
