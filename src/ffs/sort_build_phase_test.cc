#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ffs/ffs_records.h"
#include "testing/index_test_fixture.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

struct DuplicateCase {
  const char* name;
  const char* dupe_path;  // nullptr: no FMSDUPEPATH line
  bool never_delete;      // C:\A\DUP.ZIP listed in NEVERDELETE
  Lines files;            // the files afterwards
};

void PrintTo(const DuplicateCase& c, std::ostream* os) {
  *os << c.name;
}

class DuplicatesTest : public testing::TestWithParam<DuplicateCase> {};

// DUP.ZIP lies in C:\A and C:\B; SAME.ZIP is reached twice through two
// overlapping masks of C:\A (one file, never moved or deleted).
TEST_P(DuplicatesTest, DisposesOfTheCopyWhosePathSortsLower) {
  const DuplicateCase& c = GetParam();
  IndexBoard board;
  board.fs.add_file("C:\\A\\DUP.ZIP", "first");
  board.fs.add_file("C:\\A\\SAME.ZIP", "same");
  board.fs.add_file("C:\\B\\DUP.ZIP", "second");
  board.fs.add_directory("C:\\DUPES");
  board.add_spec("C:\\A\\*.*");
  board.add_spec("C:\\B\\*.*");
  board.add_spec("C:\\A\\S*.*");
  Settings& settings = board.run().configure();
  if (c.dupe_path != nullptr) {
    settings.FMSDUPEPATH = c.dupe_path;
    settings.delete_duplicates = *c.dupe_path == '\0';
  }
  if (c.never_delete) settings.NEVERDELETE = {"C:\\A\\DUP.ZIP"};
  board.run_index();

  Lines files;
  for (const std::string& f : board.fs.files()) {
    if (f.rfind("C:\\BBS\\", 0) != 0) files.push_back(f);
  }
  EXPECT_EQ(files, c.files);
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"), (Lines{"DUP.ZIP        1", "SAME.ZIP       1"}));
  // The work file keeps every record.
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.WRK").size(), 4u);

  Lines log = board.log_messages();
  Lines expected_log = {"! Duplicate File: C:\\A\\DUP.ZIP     ",
                        "! Duplicate File: C:\\B\\DUP.ZIP     ",
                        "! Duplicate File: C:\\A\\SAME.ZIP    ",
                        "! Duplicate File: C:\\A\\SAME.ZIP    ",
                        ": 2 Total Files",
                        ": 2 Total Duplicates"};
  Lines got_log;
  for (const std::string& line : log) {
    if (line[0] == '!' || line.find("Total") != std::string::npos) got_log.push_back(line);
  }
  EXPECT_EQ(got_log, expected_log);

  // The words are overwritten on screen; the model keeps what a DUPLICATE
  // word left beyond the next number until the totals clear it.
  std::string build_line;
  for (const std::string& line : board.screen()) {
    if (line.rfind("Building ", 0) == 0) build_line = line;
  }
  EXPECT_EQ(build_line.substr(49), " 2 Total Files");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DuplicatesTest,
    testing::Values(
        DuplicateCase{
            "Report", nullptr, false, {"C:\\A\\DUP.ZIP", "C:\\A\\SAME.ZIP", "C:\\B\\DUP.ZIP"}},
        DuplicateCase{"Move",
                      "C:\\DUPES\\",
                      false,
                      {"C:\\A\\SAME.ZIP", "C:\\B\\DUP.ZIP", "C:\\DUPES\\DUP.ZIP"}},
        DuplicateCase{
            "MoveNeverDelete",
            "C:\\DUPES\\",
            true,
            {"C:\\A\\DUP.ZIP", "C:\\A\\SAME.ZIP", "C:\\B\\DUP.ZIP", "C:\\DUPES\\DUP.ZIP"}},
        DuplicateCase{"Delete", "", false, {"C:\\A\\SAME.ZIP", "C:\\B\\DUP.ZIP"}},
        DuplicateCase{"DeleteNeverDelete",
                      "",
                      true,
                      {"C:\\A\\DUP.ZIP", "C:\\A\\SAME.ZIP", "C:\\B\\DUP.ZIP"}}),
    [](const testing::TestParamInfo<DuplicateCase>& p) { return std::string(p.param.name); });

TEST(SortBuildPhase, SortsThroughTheCommandRunner) {
  IndexBoard board;
  board.fs.add_file("C:\\BBS\\FIDX.DEF", "OLD.ZIP        1\r\n");
  board.fs.add_file("C:\\F\\B.ZIP", "b");
  board.add_spec("C:\\F\\*.*");
  Settings& settings = board.run().configure();
  settings.MAKERFM = true;
  settings.ALPHASORT = "/1:12";
  board.run_index();
  EXPECT_EQ(board.runner.lines,
            (Lines{"QSORT C:\\BBS\\FIDX.BAK /1:12", "QSORT C:\\BBS\\FIDX.WRK /1:12"}));
}

// A sorter that did nothing (here one that is not there) leaves the work
// file in the order found: the run stops rather than build an index in that
// order.
TEST(SortBuildPhase, AnUnsortedWorkFileStopsTheRun) {
  IndexBoard board;
  board.fs.add_file("C:\\F\\B.ZIP", "b");
  board.fs.add_file("C:\\A\\A.ZIP", "a");
  board.add_spec("C:\\F\\*.*");
  board.add_spec("C:\\A\\*.*");
  board.run().configure().SORTER = "NOSUCH";
  try {
    board.run_index();
    FAIL() << "the run went on";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code(), 1);
  }
  Lines log = board.log_messages();
  EXPECT_EQ(log.back(), "! Sorting C:\\BBS\\FIDX.WRK failed (general failure)!");
}

// A sorter that leaves the name file's backup short (a full disk) or out of
// order stops the run as it does for the work file: the re-indexing would
// reset the first-indexed day of every file it lost.
TEST(SortBuildPhase, ASortedNameBackupIsCheckedAsTheWorkFileIs) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> sort;  // what the sorter leaves
    bool stops;
  } cases[] = {
      {"sorted", [](const std::string& bytes) { return bytes; }, false},
      {"one record short",
       [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 21); }, true},
      {"out of order",
       [](const std::string& bytes) { return bytes.substr(21, 21) + bytes.substr(0, 21); }, true},
  };
  for (const Case& c : cases) {
    IndexBoard board;
    Settings& settings = board.run().configure();
    settings.MAKERFM = true;
    settings.SORTER = "EXTSORT";  // an external program: the action below
    RecordLayout layout = record_layout(settings);
    board.fs.add_file("C:\\BBS\\FIDX.DEF",
                      make_name_record(layout, "A.ZIP", 1, DateTime{1994, 1, 1}, 'F') +
                          make_name_record(layout, "B.ZIP", 1, DateTime{1994, 1, 1}, 'F'));
    board.fs.add_file("C:\\F\\B.ZIP", "b");
    board.add_spec("C:\\F\\*.*");
    board.runner.action = [&](const CommandLine& command, const CommandOptions&) {
      if (command.arguments.empty() || command.arguments[0] != "C:\\BBS\\FIDX.BAK") return;
      board.fs.add_file("C:\\BBS\\FIDX.BAK", c.sort(board.fs.contents("C:\\BBS\\FIDX.BAK")));
    };
    int code = 0;
    try {
      board.run_index();
    } catch (const RunStop& stop) {
      code = board.run().complete_stop(stop);
    }
    EXPECT_EQ(code, c.stops ? 1 : 0) << c.what;
    if (c.stops) {
      // A backup the sorter cut short is not put back either (its size is
      // not the one recorded); the run file keeps it.
      EXPECT_EQ(
          board.terminal.errors.rfind("Sorting C:\\BBS\\FIDX.BAK failed (general failure)!\n", 0),
          0u)
          << c.what << ": " << board.terminal.errors;
    }
  }
}

// A list that writes the directory in lower case gives a location of its
// own, yet both paths reach one file: it stays.
TEST(SortBuildPhase, TwoNamesOfOneFileAreNotDeleted) {
  IndexBoard board;
  board.fs.add_file("C:\\A\\DUP.ZIP", "only copy");
  board.fs.add_file("C:\\BBS\\LIST.TXT", "Directory of c:\\a\r\nDUP.ZIP\r\n");
  board.add_spec("C:\\A\\*.*");
  board.run().configure().FILEDIR = {"C:\\BBS\\LIST.TXT"};
  board.run().configure().delete_duplicates = true;
  board.run_index();
  EXPECT_EQ(board.fs.contents("C:\\A\\DUP.ZIP"), "only copy");
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"), (Lines{"DUP.ZIP        1"}));
}

// A duplicate move never replaces a different file of the name in
// FMSDUPEPATH: both copies stay and the move is reported; a copy with the
// same bytes there finishes the move.
TEST(SortBuildPhase, DuplicateMoveNeverReplacesADifferentFile) {
  for (const char* there : {"first", "other"}) {
    IndexBoard board;
    board.fs.add_file("C:\\A\\DUP.ZIP", "first");
    board.fs.add_file("C:\\B\\DUP.ZIP", "second");
    board.fs.add_file("C:\\DUPES\\DUP.ZIP", there);
    board.add_spec("C:\\A\\*.*");
    board.add_spec("C:\\B\\*.*");
    board.run().configure().FMSDUPEPATH = "C:\\DUPES\\";
    board.run_index();
    const bool same = std::string(there) == "first";
    EXPECT_EQ(board.fs.has_file("C:\\A\\DUP.ZIP"), !same) << there;
    EXPECT_EQ(board.fs.contents("C:\\DUPES\\DUP.ZIP"), there);
    EXPECT_EQ(board.fs.contents("C:\\B\\DUP.ZIP"), "second");
    const std::string unable =
        "! Unable to Move C:\\A\\DUP.ZIP to C:\\DUPES\\DUP.ZIP (Error 80, a different file of that "
        "name is there)";
    const Lines log = board.log_messages();
    EXPECT_EQ(std::find(log.begin(), log.end(), unable) != log.end(), !same) << there;
  }
}

TEST(SortBuildPhase, MoveOntoTheFileItselfLeavesIt) {
  IndexBoard board;
  board.fs.add_file("C:\\A\\DUP.ZIP", "first");
  board.fs.add_file("C:\\B\\DUP.ZIP", "second");
  board.add_spec("C:\\A\\*.*");
  board.add_spec("C:\\B\\*.*");
  board.run().configure().FMSDUPEPATH = "C:\\A\\";
  board.run_index();
  EXPECT_EQ(board.fs.contents("C:\\A\\DUP.ZIP"), "first");
  EXPECT_EQ(board.fs.contents("C:\\B\\DUP.ZIP"), "second");
}

}  // namespace
}  // namespace kobrix
