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
    show_refusal(console, " Bad or Missing configuration file " + run.config_name + "!");
    return 255;
  }
  // One run per configuration file at a time: a second one would take the
  // first one's files for the state before the run. A file system that
  // cannot lock at all does not keep the run from going on.
  if (run.fs.lock_file(run.config_name, run.config_lock) == kLockViolation) {
    reader.close();
    std::string message =
        "KOBRIX is already running with " + run.config_name + "! Nothing was changed.";
    show_refusal(console, " " + message);
    run.terminal.write_error_line(message);
    return 1;
  }
  read_configuration(run, reader);
  reader.close();

  console.set_column(1);
  console.write(std::string(79, ' '));
  console.set_column(1);
  derive_settings(run);
  add_own_file_exclusions(run);
  show_configuration_summary(run);
  return -1;
}

void run_phases(Run& run) {
  run.recover_unfinished_run();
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
