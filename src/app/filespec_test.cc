/*
 * Feeds FILESPEC lines through apply_configuration_line on a fake platform whose C:\FILES holds
 * A.ZIP and has no subdirectory, then compares the resulting entries and offline flag case by
 * case. Separate tests check that a full list is reported in the log and that the progress
 * indicator redraws in place. The exclusion cases set the current drive and directory, apply their
 * lines, call derive_settings and then add_own_file_exclusions. They compare FILENAMEEXCLUDE
 * exactly, order included.
 */
#include "app/filespec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

struct SpecCase {
  const char* name;
  std::vector<std::string> lines;  // configuration lines
  // The expected entries in order, each given as spec, offline path and offline days.
  std::vector<FileSpec> entries;
  bool offline_flag;
};

class FileSpecTest : public testing::TestWithParam<SpecCase> {};

TEST_P(FileSpecTest, TakesTheValueApart) {
  TestPlatform platform;
  platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
  platform.fs.add_directory("C:\\AREA\\EMPTY");  // C:\FILES has no subdirectory
  kobrix::Run run(platform.platform());
  // Lines go in order, so a DIRECTORYEXCLUDE only affects the FILESPEC lines after it.
  for (const std::string& line : GetParam().lines) apply_configuration_line(run, line);
  const auto& got = run.settings.FILESPEC;
  // Asserted first, so the indexing below stays in range.
  ASSERT_EQ(got.size(), GetParam().entries.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].spec, GetParam().entries[i].spec) << i;
    EXPECT_EQ(got[i].offline_path, GetParam().entries[i].offline_path) << i;
    EXPECT_EQ(got[i].offline_days, GetParam().entries[i].offline_days) << i;
  }
  EXPECT_EQ(run.settings.offline_flag, GetParam().offline_flag);
}

// SpecAlone shows the trimming and upper-casing. The "/S" cases add no further entries because
// C:\FILES has no subdirectory. A path without days still sets the flag, while "/S" glued to the
// spec with nothing after it leaves the flag off.
INSTANTIATE_TEST_SUITE_P(
    Values, FileSpecTest,
    testing::Values(
        SpecCase{"SpecAlone", {"FILESPEC  c:\\files\\*.* "}, {{"C:\\FILES\\*.*", "", ""}}, false},
        SpecCase{"OfflinePathAndDays",
                 {"FILESPEC C:\\FILES\\*.ZIP d:\\old  30"},
                 {{"C:\\FILES\\*.ZIP", "D:\\OLD\\", "30"}},
                 true},
        SpecCase{"PathWithoutDaysIsDroppedButSetsTheFlag",
                 {"FILESPEC C:\\FILES\\*.* D:\\OLD"},
                 {{"C:\\FILES\\*.*", "", ""}},
                 true},
        SpecCase{"SubdirectoriesWithOfflineWords",
                 {"FILESPEC C:\\FILES\\*.* /s D:\\OLD\\ 30"},
                 {{"C:\\FILES\\*.*", "D:\\OLD\\", "30"}},
                 true},
        SpecCase{"SubdirectoriesAlone",
                 {"FILESPEC C:\\FILES\\*.*/S"},
                 {{"C:\\FILES\\*.*", "", ""}},
                 false},
        SpecCase{"MissingDirectoryIsDroppedEmptyOneKept",
                 {"FILESPEC C:\\NOSUCH\\*.*", "FILESPEC C:\\AREA\\EMPTY\\*.*"},
                 {{"C:\\AREA\\EMPTY\\*.*", "", ""}},
                 false},
        SpecCase{"ExcludeActsOnLaterLinesOnly",
                 {"FILESPEC C:\\FILES\\*.*", "DIRECTORYEXCLUDE c:\\files\\*.*",
                  "FILESPEC C:\\FILES\\*.*", "FILESPEC C:\\FILES\\*.ZIP"},
                 {{"C:\\FILES\\*.*", "", ""}, {"C:\\FILES\\*.ZIP", "", ""}},
                 false}),
    [](const testing::TestParamInfo<SpecCase>& param) { return param.param.name; });

TEST(FileSpecListTest, SpecsBeyondTheCapacityAreReported) {
  TestPlatform platform;
  platform.fs.add_directory("C:\\FILES");
  kobrix::Run run(platform.platform());
  // A log file is needed so the report can be read back below.
  apply_configuration_line(run, "LOGFILE C:\\RUN.LOG");
  // Fills the list straight to capacity, so the next line is the one too many.
  run.configure().FILESPEC.resize(kMaxFileSpecs);
  apply_configuration_line(run, "FILESPEC C:\\FILES\\*.*");
  EXPECT_EQ(run.settings.FILESPEC.size(), kMaxFileSpecs);
  // The last log line is the "!" report, and the unchanged size above shows the spec was not
  // added.
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\RUN.LOG")).back(),
            "! 06-15 22:14:03 Too Many FileSpecs!");
}

TEST(FileSpecListTest, EachLineStepsTheProgressOnTheScanningLine) {
  TestPlatform platform;
  platform.fs.add_directory("C:\\FILES");
  kobrix::Run run(platform.platform());
  run.console.write("Scanning ");
  for (int i = 0; i < 8; ++i) apply_configuration_line(run, "FILESPEC C:\\FILES\\*.*");
  // Eight steps leave one character after "Scanning ", since every step returns to column 10.
  EXPECT_EQ(run.console.current_line(), "Scanning \u2500");
  EXPECT_EQ(run.console.column(), 11);
}

struct ExclusionCase {
  const char* name;
  char drive;
  const char* directory;  // current directory of the current drive
  std::vector<std::string> lines;
  std::vector<std::string> excluded;
};

class OwnFileExclusionTest : public testing::TestWithParam<ExclusionCase> {};

TEST_P(OwnFileExclusionTest, AddsTheNamesOnce) {
  TestPlatform platform;
  for (const char* dir : {"C:\\BBS", "C:\\FILES", "D:\\TMP"}) platform.fs.add_directory(dir);
  platform.fs.set_current(GetParam().drive, GetParam().directory);
  kobrix::Run run(platform.platform());
  for (const std::string& line : GetParam().lines) apply_configuration_line(run, line);
  // derive_settings runs first, because the names come from the derived NAMEFILE, LOCATIONFILE and
  // TABFILE, defaults included.
  derive_settings(run);
  add_own_file_exclusions(run);
  EXPECT_EQ(run.settings.FILENAMEEXCLUDE, GetParam().excluded);
}

// The default names, in the order add_own_file_exclusions appends them: each file, then its work
// or backup name.
const std::vector<std::string> kIndexNames = {"FIDX.DEF", "FIDX.WRK",  "LIDX.DEF",
                                              "LIDX.BAK", "FIDXT.DEF", "FIDXT.BAK"};

// Two matching specs still add each name only once. With the current directory C:\FILES and the
// specs on D, only the work name is added. A configured NAMEFILE and TABFILE replace the defaults,
// and their names follow the X.ZIP already in the list. A WORKDIR with no spec inside it adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFileExclusionTest,
    testing::Values(
        ExclusionCase{"WorkFileInWorkDirectory",
                      'C',
                      "FILES",
                      {"WORKDIR D:\\TMP\\", "FILESPEC D:\\TMP\\*.*", "FILESPEC D:\\TMP\\*.ZIP"},
                      {"FIDX.WRK"}},
        ExclusionCase{
            "IndexFilesInCurrentDirectory",
            'C',
            "BBS",
            {"FILESPEC C:\\FILES\\*.*", "FILESPEC C:\\BBS\\*.*", "FILESPEC C:\\BBS\\*.ZIP"},
            kIndexNames},
        ExclusionCase{"IndexFilesAtTheRoot", 'C', "", {"FILESPEC C:\\*.*"}, kIndexNames},
        ExclusionCase{
            "NamesOfTheConfiguredFiles",
            'C',
            "BBS",
            {"FILENAMEEXCLUDE X.ZIP", "NAMEFILE C:\\BBS\\NAMES.IDX", "TABFILE TABS",
             "FILESPEC C:\\BBS\\*.*"},
            {"X.ZIP", "NAMES.IDX", "NAMES.WRK", "LIDX.DEF", "LIDX.BAK", "TABS", "TABS.BAK"}},
        ExclusionCase{"NothingWhenNoSpecScansThem",
                      'C',
                      "BBS",
                      {"WORKDIR D:\\TMP", "FILESPEC C:\\FILES\\*.*"},
                      {}}),
    [](const testing::TestParamInfo<ExclusionCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kobrix
