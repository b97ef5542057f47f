/*
 * Checks the configuration summary end to end. Each test feeds configuration lines through the
 * same parsing and derivation that a run uses. It then compares the console lines, and the log
 * file when asked, against fixed text. The cases cover every optional line, an empty first FMS
 * file with detail logging off, and the defaults a single FMS file gets.
 */
#include "app/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

// Builds a run on a test platform and applies the lines in order, so a later line for the same key
// can override an earlier one. It then derives the settings and shows the summary. The log is read
// only when a vector is given; it is C:\RUN.LOG, the LOGFILE the tests name, split at CR LF. The
// result is the console history, one string per written line.
std::vector<std::string> summary_for(const std::vector<std::string>& lines,
                                     std::vector<std::string>* log = nullptr) {
  TestPlatform platform;
  // This is the directory that the FILESPEC line of EverythingSet names.
  platform.fs.add_directory("C:\\FILES");
  kobrix::Run run(platform.platform());
  run.config_name = "C:\\BBS\\KOBRIX.CFG";
  for (const std::string& line : lines) apply_configuration_line(run, line);
  derive_settings(run);
  run.console.set_column(1);  // as after the "Scanning" line is cleared
  show_configuration_summary(run);
  if (log) *log = crlf_lines(platform.fs.contents("C:\\RUN.LOG"));
  return run.console.history();
}

TEST(SummaryTest, EverythingSet) {
  std::vector<std::string> log;
  std::vector<std::string> screen = summary_for(
      {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "MAKERFM", "FILESPEC C:\\FILES\\*.*",
       "FILEDIR C:\\LIST.TXT", "FMSDUPEPATH", "FMSDUPEPATH D:\\DUPES", "FMSFILE C:\\A.DIR",
       "FMSFILE C:\\B.DIR", "FMSFORMAT \\FMS TOP", "FMSALPHA C:\\ALL.DIR", "FMSMISSING Gone",
       "FILEID FILE_ID.DIZ", "GIF", "FMSCATCODE 001", "FMSEXTRA 5"},
      &log);
  EXPECT_EQ(screen, (std::vector<std::string>{
                        "Configuration File Used ......................... C:\\BBS\\KOBRIX.CFG",
                        "LogFile ......................................... C:\\RUN.LOG",
                        "RFM Style FFS ................................... On",
                        "Name of FFS Name File ........................... FIDX.DEF",
                        "Name of FFS List File ........................... LIDX.DEF",
                        "Name of FFS Tab File ............................ FIDXT.DEF",
                        "# of DOS Directories to Process ................. 1",
                        "# of File Lists to Process ...................... 1",
                        "Duplicate FFS files will be moved to ............ D:\\DUPES\\",
                        "Duplicate FFS files will be deleted ............. On",
                        "FMS File to Process ............................. C:\\A.DIR",
                        "# of FMS Directory Files to Process ............. 2",
                        "FMS File Format ................................. \\FMS TOP",
                        "Alphabetical Listing to Process ................. C:\\ALL.DIR",
                        "Missing FMS File Entries will be Labeled  ....... Gone",
                        "Look for FILE_ID.DIZ for Extended Descriptions .. On",
                        "Import GIF Dimensions for Main Descriptions ..... On",
                        "Unknown FMS Files Category Code is .............. 001",
                        "FMS Description Length will be set to ........... 46",
                        "Extra FMS Field(s) set to ....................... 5",
                        "FMS Category Length set to ...................... 3",
                    }));
  // There is no LogFile entry here because that line is never logged, and the switch lines log
  // their text without "On".
  std::vector<std::string> expected_log = {
      "Begin KOBRIX version 3.0",
      "Configuration File: C:\\BBS\\KOBRIX.CFG",
      "RFM Style FFS On",
      "Name File: FIDX.DEF",
      "Location File: LIDX.DEF",
      "Tab File: FIDXT.DEF",
      "# of DOS Directories to Process: 1",
      "# of File Lists to Process: 1",
      "Duplicate FFS files will be moved to: D:\\DUPES\\",
      "Duplicate FFS files will be deleted",
      "FMS File to Process: C:\\A.DIR",
      "# of FMS Directory Files to Process: 2",
      "FMS File Format: \\FMS TOP",
      "Alphabetical Listing to Porcess: C:\\ALL.DIR",
      "Missing FMS File Entries will be Labeled: Gone",
      "Look for FILE_ID.DIZ for Extended Descriptions",
      "Import GIF Dimensions for Main Descriptions",
      "Unknown FMS Files Category Code: 001",
      "FMS Description Length will be set to: 46",
      "Extra FMS Field(s) set to: 5",
      "FMS Category Length set to: 3",
  };
  ASSERT_EQ(log.size(), expected_log.size());
  // Starting at 1 leaves the first log line checked only through the size assertion above. Every
  // other line must carry the ":" marker and the fixed time stamp.
  for (size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i], ": 06-15 22:14:03 " + expected_log[i]);
  }
}

// With LOGLEVEL 1 no summary line reaches the log, so it holds only one line. The empty first
// FMSFILE stops the summary after eight lines, ending at the file list count of 0, even though a
// second FMS file is named.
TEST(SummaryTest, WithoutFmsFileOrLogDetail) {
  std::vector<std::string> log;
  std::vector<std::string> screen =
      summary_for({"LOGFILE C:\\RUN.LOG", "LOGLEVEL 1", "FMSFILE", "FMSFILE C:\\B.DIR"}, &log);
  ASSERT_EQ(screen.size(), 8u);
  EXPECT_EQ(screen[7], "# of File Lists to Process ...................... 0");
  EXPECT_EQ(log.size(), 1u);
}

// Without LOGFILE there is no LogFile line, so index 5 is the DOS directory count. One FMS file
// gives no count line. The format, missing entries, category code and lengths show their defaults,
// and there are no alphabetical, FILE_ID.DIZ, GIF or extra-field lines.
TEST(SummaryTest, DefaultsForOneFmsFile) {
  std::vector<std::string> screen = summary_for({"FMSFILE C:\\A.DIR"});
  std::vector<std::string> tail(screen.begin() + 5, screen.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "# of DOS Directories to Process ................. 0",
                      "# of File Lists to Process ...................... 0",
                      "FMS File to Process ............................. C:\\A.DIR",
                      "FMS File Format ................................. DATE",
                      "Missing FMS File Entries will be ................ Deleted",
                      "Unknown FMS Files Category Code is .............. 999",
                      "FMS Description Length will be set to ........... 46",
                      "FMS Category Length set to ...................... 3",
                  }));
}

}  // namespace
}  // namespace kobrix
