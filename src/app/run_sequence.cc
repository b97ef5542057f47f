// The run: start, configuration, summary, the phases in their fixed order,
// end. Which side checks a phase's condition:
//   phase 4 (date check)            date_check_phase() checks its own guard
//   phases 6-8 (scan, empty scan)    scan_phase(); it ends the run when nothing was found
//   phase 10 (tab file, re-index)   tab_phase() checks its own guards
//   phase 11 (verification)         verify_phase() checks its own guard
//   phase 12 (directory re-index)   reindex_directories_phase() checks its own guard
//   phases 13 and 14                checked here; process_fms_file() runs the
//                                   per-file steps with their own conditions
#include "app/run_sequence.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/config.h"
#include "app/filespec.h"
#include "app/summary.h"
#include "core/screens.h"
#include "core/version.h"
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "fms/fms_format.h"
#include "fms/fms_phases.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

constexpr std::string_view kDefaultConfig = "KOBRIX.CFG";

std::string configuration_name(std::string_view tail) {
  size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string(kDefaultConfig);
  return upper(tail.substr(start));
}

// Shows a stop before the run began on its own line in white on red.
void show_refusal(Console& console, const std::string& message) {
  console.blank_lines(1);
  console.set_colour(kWhite, kRed);
  console.write(message);
  console.set_colour(kLightGrey, kBlack);
  console.blank_lines(1);
}

// The directory of `file` as a name to lock ("C:\BBS\"; ".\" for a name
// without one).
std::string directory_of(const std::string& file) {
  std::string directory = split_path_copy(file, true).directory;
  if (directory.empty() || directory.back() == ':') directory += ".\\";
  if (directory.back() != '\\') directory += '\\';
  return directory;
}

// Locks the directories of `files` that this run does not hold yet. Returns
// the directory another run holds, empty when every lock was taken (or
// could not be taken for another reason: a directory that is not there
// holds no file to protect).
std::string lock_directories(Run& run, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (file.empty()) continue;
    std::string directory = directory_of(file);
    std::string host = run.fs.host_path(directory);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (!run.locked_directories.insert(host).second) continue;
    std::unique_ptr<FileLock> lock;
    int rc = run.fs.lock_file(directory, lock);
    if (rc == kLockViolation) return directory;
    if (rc == kOk) run.directory_locks.push_back(std::move(lock));
  }
  return {};
}

// The files whose directories a run locks once the configuration has been
// read: the index files and the work file, the FMS files, the listing and
// the bulletin. Two runs that share any of these directories, with one
// configuration file or with two, never run at once.
std::vector<std::string> board_files(const Settings& s) {
  std::vector<std::string> files = {s.NAMEFILE,        s.LOCATIONFILE, s.TABFILE,
                                    work_file_name(s), s.FMSALPHA,     s.bulletin_name};
  files.insert(files.end(), s.FMSFILE.begin(), s.FMSFILE.end());
  return files;
}

void refuse_busy(Run& run, const std::string& message) {
  show_refusal(run.console, " " + message);
  run.terminal.write_error_line(message);
}

// Start steps up to the summary. Returns the exit code when the run cannot
// begin (the message is shown), -1 when it goes on.
int start_run(Run& run, std::string_view command_tail) {
  Console& console = run.console;
  run.start_time = time_text(run.clock.now());
  run.configure() = Settings{};
  show_banner_and_splash(console);
  console.blank_lines(2);
  console.set_colour(kYellow);
  console.write("Scanning ");
  console.set_colour(kLightCyan);
  run.config_name = configuration_name(command_tail);

  LineReader reader(run.fs, run.config_name);
  if (!reader.ok()) {
    std::string message = "Bad or Missing configuration file " + run.config_name + "!";
    show_refusal(console, " " + message);
    run.terminal.write_error_line(message);
    return 255;
  }
  // One run per configuration file at a time: a second one would take the
  // first one's files for the state before the run. A file system that
  // cannot lock at all does not keep the run from going on.
  // The directory is locked as well: an editor that replaces the file
  // while a run holds it makes a new file that nobody holds, while the
  // directory stays the same, and the run file beside the configuration
  // file is this run's alone.
  if (run.fs.lock_file(run.config_name, run.config_lock) == kLockViolation ||
      !lock_directories(run, {run.config_name}).empty()) {
    reader.close();
    refuse_busy(run,
                "KOBRIX is already running with " + run.config_name + "! Nothing was changed.");
    return 1;
  }
  // A file of that name that kobrix did not write is never overwritten or
  // deleted: the run cannot keep its run file, and does not begin.
  if (std::string foreign = run.foreign_run_file(); !foreign.empty()) {
    reader.close();
    refuse_busy(run, foreign + " is not a KOBRIX run file! Nothing was changed.");
    return 1;
  }
  // Before the configuration's "/S" entries walk the board: a killed run's
  // scratch directories are not board directories.
  run.remove_left_scratch_directories();
  read_configuration(run, reader);
  reader.close();

  console.set_column(1);
  console.write(std::string(79, ' '));
  console.set_column(1);
  derive_settings(run);
  if (std::string busy = lock_directories(run, board_files(run.settings)); !busy.empty()) {
    std::string message =
        "KOBRIX is already running on the files in " + busy + "! Nothing was changed.";
    refuse_busy(run, message);
    run.log_always("!", message);
    run.log_always("+", kEndLine);
    run.log_always("", "");
    return 1;
  }
  add_own_file_exclusions(run);
  run.show_list_full_messages();
  show_configuration_summary(run);
  return -1;
}

// The files of the configuration that the run file of an earlier run may
// name: the index files and the FMS files with their backups, the listing
// (its backup is named after each FMS file's), the working files.
Run::NamedFiles named_files(Run& run) {
  const Settings& s = run.settings;
  Run::NamedFiles named;
  run.ffs = ffs_file_names(s);
  const std::pair<const std::string*, const std::string*> index[] = {
      {&s.NAMEFILE, &run.ffs.name_backup},
      {&s.LOCATIONFILE, &run.ffs.location_backup},
      {&s.TABFILE, &run.ffs.tab_backup},
  };
  for (const auto& [file, backup] : index) {
    if (file->empty()) continue;
    named.deletable.insert(*file);
    if (!backup->empty()) named.backed_up.insert({*file, *backup});
  }
  named.deletable.insert(run.ffs.work_file);
  if (!s.FMSALPHA.empty()) named.deletable.insert(s.FMSALPHA);
  for (const std::string& fms : s.FMSFILE) {
    if (fms.empty()) continue;
    FmsNames names = fms_names(run, fms);
    named.deletable.insert(fms);
    named.backed_up.insert({fms, names.backup});
    if (!s.FMSALPHA.empty()) named.backed_up.insert({s.FMSALPHA, names.alpha_backup});
    for (const std::string* work : {&names.srt, &names.ext, &names.wrk}) {
      named.deletable.insert(*work);
    }
  }
  named.deletable.erase("");
  return named;
}

void run_phases(Run& run) {
  run.recover_unfinished_run(named_files(run));
  empty_area_guard(run);
  start_ffs_phase(run);
  date_check_phase(run);
  open_index_files(run);
  scan_phase(run);
  sort_and_build_phase(run);
  tab_phase(run);
  verify_phase(run);
  reindex_directories_phase(run);

  const auto& fms_files = run.settings.FMSFILE;
  if (fms_files.empty() || fms_files.front().empty()) {
    run.console.blank_lines(1);
    return;
  }
  run.fms_format = run.settings.FMSFORMAT;
  for (size_t i = 0; i < fms_files.size(); ++i) {
    run.current_fms = fms_files[i];
    process_fms_file(run, i);
  }
}

void end_run(Run& run) {
  Console& console = run.console;
  ++run.work_file_version;
  if (!run.ffs.work_file.empty() && run.fs.exists(run.ffs.work_file) == kOk) {
    run.fs.delete_file(run.ffs.work_file);
  }
  run.finish_run_file();
  std::string elapsed = elapsed_time(run.start_time, time_text(run.clock.now()));
  run.log_always(":", "Elapsed Time: " + elapsed);
  console.set_colour(kBrown);
  console.write("Elapsed Time: ");
  console.set_colour(kLightCyan);
  console.write_line(elapsed);
  console.blank_lines(1);
  closing_animation(console);
  run.log_always("+", kEndLine);
  run.log_always("", "");
  console.set_colour(kLightGrey, kBlack);
  console.blank_lines(1);
}

}  // namespace

int run_kobrix(Platform platform, std::string_view command_tail,
               const std::vector<std::string>& allow_empty) {
  Run run(platform);
  try {
    if (int code = start_run(run, command_tail); code >= 0) {
      run.console.finish();
      return code;
    }
    for (const std::string& directory : allow_empty) {
      std::string dos = upper(trim(directory));
      std::replace(dos.begin(), dos.end(), '/', '\\');
      if (!dos.empty() && dos.back() != '\\') dos += '\\';
      run.configure().allow_empty.push_back(dos);
    }
    run_phases(run);
    end_run(run);
    run.console.finish();
    return 0;
  } catch (const RunStop& stop) {
    return run.complete_stop(stop);
  } catch (const std::exception& e) {
    // A failure no phase foresaw (out of memory and the like): handled as a
    // host failure, so that the backups are put back.
    try {
      run.fatal(std::string("Internal error: ") + e.what(), kGeneralFailure);
    } catch (const RunStop& stop) {
      return run.complete_stop(stop);
    }
  }
  return 1;
}

}  // namespace kobrix
