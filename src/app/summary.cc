/*
 * Prints the configuration summary to the console, one coloured line per setting, and copies most
 * of those lines into the detail log. show_configuration_summary walks the settings in a fixed
 * order. It hands each label, leader, value and log text to the helper line, which does the
 * colouring and uses a Logged value to decide whether and how the line is logged. Some lines
 * appear only when their setting is set, and all FMS lines are skipped unless a first FMS file is
 * named.
 */
#include "app/summary.h"

#include <string>
#include <string_view>

namespace kobrix {
namespace {

// How a summary line reaches the log: not at all, as its log text followed by the value, or as the
// log text alone, for switches whose value is only a fixed word such as "On".
enum class Logged { kNo, kWithValue, kWithoutValue };

// One line of the summary. Label and leader together are 50 characters.
void line(Run& run, std::string_view label, std::string_view leader, const std::string& value,
          std::string_view log_text, Logged logged = Logged::kWithValue) {
  // Each of the three parts gets its own colour, and write_line ends the screen line after the
  // value.
  Console& console = run.console;
  console.set_colour(kLightGreen);
  console.write(label);
  console.set_colour(kLightCyan);
  console.write(leader);
  console.set_colour(kYellow);
  console.write_line(value);
  // The ":" is passed as the log line's marker; for example "Name File: " with FIDX.DEF logs "Name
  // File: FIDX.DEF".
  if (logged == Logged::kWithValue) run.log_detail(":", std::string(log_text) + value);
  if (logged == Logged::kWithoutValue) run.log_detail(":", log_text);
}

}  // namespace

void show_configuration_summary(Run& run) {
  const Settings& s = run.settings;
  line(run, "Configuration File Used ", "......................... ", run.config_name,
       "Configuration File: ");
  if (!s.LOGFILE.empty()) {
    // The log file name is shown but never logged.
    line(run, "LogFile ", "......................................... ", s.LOGFILE, "", Logged::kNo);
  }
  line(run, "RFM Style FFS ", "................................... ", on_off(s.MAKERFM),
       "RFM Style FFS ");
  line(run, "Name of FFS Name File ", "........................... ", s.NAMEFILE, "Name File: ");
  line(run, "Name of FFS List File ", "........................... ", s.LOCATIONFILE,
       "Location File: ");
  line(run, "Name of FFS Tab File ", "............................ ", s.TABFILE, "Tab File: ");
  line(run, "# of DOS Directories to Process ", "................. ",
       std::to_string(s.FILESPEC.size()), "# of DOS Directories to Process: ");
  line(run, "# of File Lists to Process ", "...................... ",
       std::to_string(s.FILEDIR.size()), "# of File Lists to Process: ");
  if (!s.FMSDUPEPATH.empty()) {
    line(run, "Duplicate FFS files will be moved to ", "............ ", s.FMSDUPEPATH,
         "Duplicate FFS files will be moved to: ");
  }
  if (s.delete_duplicates) {
    line(run, "Duplicate FFS files will be deleted ", "............. ", "On",
         "Duplicate FFS files will be deleted", Logged::kWithoutValue);
  }
  // If there is no FMS file, or the first FMSFILE entry is empty, the summary ends here with none
  // of the FMS lines; an empty first entry hides a named second one.
  if (s.FMSFILE.empty() || s.FMSFILE.front().empty()) return;

  line(run, "FMS File to Process ", "............................. ", s.FMSFILE.front(),
       "FMS File to Process: ");
  // A single FMS file shows only its name; from two files on, the count is shown as well.
  if (s.FMSFILE.size() >= 2) {
    line(run, "# of FMS Directory Files to Process ", "............. ",
         std::to_string(s.FMSFILE.size()), "# of FMS Directory Files to Process: ");
  }
  // An empty format is shown and logged as DATE.
  line(run, "FMS File Format ", "................................. ",
       s.FMSFORMAT.empty() ? "DATE" : s.FMSFORMAT, "FMS File Format: ");
  if (!s.FMSALPHA.empty()) {
    line(run, "Alphabetical Listing to Process ", "................. ", s.FMSALPHA,
         "Alphabetical Listing to Porcess: ");
  }
  // Entries missing from the FMS file are either labelled with the FMSMISSING text or, when it is
  // empty, reported as deleted.
  if (!s.FMSMISSING.empty()) {
    line(run, "Missing FMS File Entries will be Labeled  ", "....... ", s.FMSMISSING,
         "Missing FMS File Entries will be Labeled: ");
  } else {
    line(run, "Missing FMS File Entries will be ", "................ ", "Deleted",
         "Missing FMS File Entries will be Deleted", Logged::kWithoutValue);
  }
  if (s.fileid_set) {
    line(run, "Look for FILE_ID.DIZ for Extended Descriptions ", ".. ", "On",
         "Look for FILE_ID.DIZ for Extended Descriptions", Logged::kWithoutValue);
  }
  if (s.GIF) {
    line(run, "Import GIF Dimensions for Main Descriptions ", "..... ", "On",
         "Import GIF Dimensions for Main Descriptions", Logged::kWithoutValue);
  }
  line(run, "Unknown FMS Files Category Code is ", ".............. ", s.FMSCATCODE,
       "Unknown FMS Files Category Code: ");
  line(run, "FMS Description Length will be set to ", "........... ", std::to_string(s.FMSDESCLEN),
       "FMS Description Length will be set to: ");
  // Zero or fewer extra fields shows no line.
  if (s.FMSEXTRA >= 1) {
    line(run, "Extra FMS Field(s) set to ", "....................... ", std::to_string(s.FMSEXTRA),
         "Extra FMS Field(s) set to: ");
  }
  line(run, "FMS Category Length set to ", "...................... ", std::to_string(s.FMSCATLEN),
       "FMS Category Length set to: ");
}

}  // namespace kobrix
