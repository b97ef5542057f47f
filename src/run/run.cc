/*
 * Run bundles the platform services for one run and the ways it can stop. abort and fatal record a
 * PendingStop and throw RunStop. complete_stop, given the caught stop, puts back the files the run
 * replaced, writes the closing screen and log lines for that kind of stop, and returns the stop's
 * exit code. Log writes pass through three gates set by the configuration.
 */
#include "run/run.h"

#include "platform/text.h"
#include "run/screens.h"

namespace kobrix {
namespace {

constexpr std::string_view kEndLine = "End KOBRIX version 3.0";

// Turns the platform's result codes into short words for the fatal message; any other code shows
// as "error " and its number.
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
  // A key other than Esc is read and dropped; Esc ends the run through abort.
  if (keyboard.read_key() == kKeyEsc) abort();
}

// pending_stop_ is set before the throw, so complete_stop knows to restore and log an abort; the
// exit code is 255.
void Run::abort() {
  pending_stop_ = PendingStop::kAbort;
  throw RunStop(255);
}

// The configured work directory, swap and memory settings travel with every command, and the
// runner's result is returned unchanged.
int Run::run_command(std::string_view command_line, const std::string& current_directory) {
  CommandOptions options;
  options.workdir = settings.WORKDIR;
  options.noswap = settings.NOSWAP;
  options.use_ems = settings.USEEMS;
  options.use_xms = settings.USEXMS;
  options.current_directory = current_directory;
  return runner.run(command_line, options);
}

// The command line is the configured sorter, the file and the options, each separated by one
// blank; its result goes to check, named "Sorting" and the file.
void Run::run_sorter(const std::string& file, std::string_view options) {
  check(run_command(settings.SORTER + " " + file + " " + std::string(options)), "Sorting " + file);
}

// The message, such as "Sorting X failed (disk full)!", is shown white on red, written to the
// terminal's error line and logged with "!". The run then stops with exit code 1.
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

// The screen gets only a "!" mark; the full message goes to the log.
void Run::report_list_full(std::string_view message) {
  console.write("!");
  log_always("!", message);
}

int Run::complete_stop(const RunStop& stop) {
  // The pending kind is read and reset before the closing steps run.
  PendingStop pending = pending_stop_;
  pending_stop_ = PendingStop::kNone;
  // kNone only finishes the console. Both other kinds restore the backups and log the end line and
  // an empty line; an abort also prints blank lines, the abort screen and the keyboard line.
  switch (pending) {
    case PendingStop::kNone:
      break;
    case PendingStop::kAbort:
      console.blank_lines(2);
      restore_backups();
      console.blank_lines(1);
      abort_animation(console);
      log_always("!", "aborted from keyboard");
      log_always("+", kEndLine);
      log_always("", "");
      console.set_colour(kLightGrey, kBlack);
      console.blank_lines(1);
      break;
    case PendingStop::kFatal:
      restore_backups();
      log_always("+", kEndLine);
      log_always("", "");
      console.set_colour(kLightGrey, kBlack);
      console.blank_lines(1);
      break;
  }
  console.finish();
  return stop.exit_code();
}

// The working files go first: on a full disk their space lets the copies
// back succeed.
void Run::restore_backups() {
  // The FMS working files exist only while an FMS file is in hand, so they are deleted only then.
  if (!current_fms.empty()) {
    delete_if_exists(fms.srt);
    delete_if_exists(fms.ext);
    delete_if_exists(fms.wrk);
  }
  delete_if_exists(ffs.work_file);
  restore_file(settings.NAMEFILE, ffs.name_backup);
  restore_file(settings.LOCATIONFILE, ffs.location_backup);
  restore_file(settings.TABFILE, ffs.tab_backup);
  if (!current_fms.empty()) {
    restore_file(current_fms, fms.backup);
    restore_file(settings.FMSALPHA, fms.alpha_backup);
  }
}

void Run::restore_file(const std::string& file, const std::string& backup) {
  // Only files recorded in taken_over_ are touched; a false entry means the file is deleted rather
  // than copied back.
  auto taken = taken_over_.find(file);
  if (file.empty() || taken == taken_over_.end()) return;
  if (!taken->second) {
    delete_if_exists(file);
    return;
  }
  if (backup.empty() || fs.exists(backup) != kOk) return;
  log_detail("+", "Restoring " + file);
  console.set_colour(kBrown);
  console.write("Restoring ");
  console.set_colour(kLightCyan);
  console.write_line(file);
  // The backup is deleted only after the copy succeeds and the file is seen to exist, so a failed
  // copy, as on a full disk, leaves the backup holding the old contents.
  if (fs.copy_file(backup, file) == kOk && fs.exists(file) == kOk) fs.delete_file(backup);
}

void Run::delete_if_exists(const std::string& name) {
  // Empty names are skipped, so unset file settings never reach the file system.
  if (!name.empty() && fs.exists(name) == kOk) fs.delete_file(name);
}

}  // namespace kobrix
