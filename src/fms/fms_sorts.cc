/*
 * Shows and logs a titled heading for an FMS file, then runs the configured sorter on the .SRT
 * copy or the merged-entry file. heading switches the console to light grey on black after the
 * title.
 */
#include "fms/fms_sorts.h"

#include <string>
#include <string_view>

#include "core/screens.h"

namespace kobrix {

namespace {

void heading(Run& run, std::string_view title, const std::string& fms_name) {
  // The log line is "+" followed by the title and the file name, for example "Sorting " plus the
  // FMS file's name.
  run.log_detail("+", std::string(title) + fms_name);
  run.console.blank_lines(1);
  show_heading(run.console, title, fms_name);
  run.console.write_line();
  run.console.set_colour(kLightGrey, kBlack);
  run.console.blank_lines(1);
}

}  // namespace

void sort_by_name(Run& run, const FmsFile& file) {
  heading(run, "Sorting ", file.name);
  run.run_sorter(run.fms.srt, run.settings.ALPHASORT);
  run.console.blank_lines(1);
}

void sort_by_date(Run& run, const FmsFile& file) {
  heading(run, "Date Sorting ", file.name);
  run.run_sorter(run.fms.wrk, run.settings.DATESORT);
  run.console.blank_lines(2);
}

}  // namespace kobrix
