/*
 * Tests the scan phase of an index run on an IndexBoard fixture with a fake file system. File
 * specs and FILEDIR lists become work records in FIDX.WRK and location records in LIDX.DEF, and
 * their counts are shown on screen and logged. Each test either calls start_ffs_phase,
 * open_index_files and scan_phase in that order, or runs the whole index with run_index. Further
 * cases cover KEEP mode reusing location numbers, a full location table, an empty scan that stops
 * the run with code 0, and a backup that cannot be written.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ffs/ffs_records.h"
#include "platform/text.h"
#include "testing/index_test_fixture.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

// Every file added this way holds one byte and one fixed date; its test only needs the name.
void fs_add(IndexBoard& board, const std::string& path) {
  board.fs.add_file(path, "x", {1995, 1, 3});
}

// A screen line of the scan: the heading, the count at column 50, the word at 56.
std::string counted(std::string heading, const std::string& count) {
  // resize both pads and cuts: a heading of 49 characters or more loses its tail, so the count
  // always starts at the 50th character. For example, " 2" fills the 50th and 51st, then spaces
  // run up to 55 before the word.
  heading.resize(49, ' ');
  std::string line = heading + count;
  line.resize(55, ' ');
  return line + "Files Found";
}

TEST(ScanPhase, RecordsDirectoriesAndListsInTheOrderFound) {
  IndexBoard board;
  FakeFileSystem& fs = board.fs;
  // The two sizes and dates (200 and 100 bytes) show up in the work records; SKIP.TXT is dropped
  // by FILENAMEEXCLUDE below.
  fs.add_file("C:\\FILES\\B.ZIP", std::string(200, 'b'), {1995, 1, 3});
  fs.add_file("C:\\FILES\\A.ZIP", std::string(100, 'a'), {1994, 12, 31});
  fs.add_file("C:\\FILES\\SKIP.TXT", "x");
  fs.add_directory("C:\\EMPTY");
  // The list holds a bare name, "Directory of" headings (with a leading space, with a mask after
  // the path, or with text that is no path), a listing line with size and date, a count line that
  // yields no record, and a full path with a trailing number that both names a directory and gives
  // a file.
  fs.add_file("C:\\BBS\\LIST.TXT",
              "ORPHAN.ZIP\r\n"
              " Directory of D:\\CD\\*.*\r\n"
              "\r\n"
              "README   TXT     1234 01-03-95\r\n"
              "  12 file(s)\r\n"
              "d:\\other\\long_name.zip 5\r\n"
              "NEXT.ZIP\r\n"
              "Directory of M! MEMO\r\n"
              "X.ZIP\r\n");
  Settings& settings = board.run().configure();
  board.add_spec("C:\\FILES\\*.*");
  board.add_spec("C:\\EMPTY\\*.*");
  // The name must match exactly, so C:\FILES counts 2 on screen, not 3.
  settings.FILENAMEEXCLUDE = {"SKIP.TXT"};
  // MISSING.TXT is never added to the fake file system, so the scan reports and logs it as not
  // found (error 2) and goes on.
  settings.FILEDIR = {"C:\\BBS\\LIST.TXT", "C:\\BBS\\MISSING.TXT"};

  start_ffs_phase(board.run());
  open_index_files(board.run());
  scan_phase(board.run());

  // List entries carry no size or date: these 17 characters span both fields and stay blank, even
  // for README, whose line shows 1234 bytes and a date.
  const std::string blank_size_date(17, ' ');
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.WRK"),
            (Lines{"A.ZIP          1100      12/31/94001", "B.ZIP          1200      01/03/95001",
                   // Before the first directory line: the empty directory text,
                   // a location of its own once another one was current.
                   "ORPHAN.ZIP     2" + blank_size_date + "001",
                   "README.TXT     3" + blank_size_date + "001",
                   "LONG_NAME.ZI   4" + blank_size_date + "001",
                   "NEXT.ZIP       4" + blank_size_date + "001",
                   "X.ZIP          5" + blank_size_date + "001"}));
  // Each LIDX.DEF record is the directory padded to 63 characters and closed by a period.
  auto location = [](std::string directory) {
    directory.resize(63, ' ');
    return directory + ".";
  };
  EXPECT_EQ(board.lines("C:\\BBS\\LIDX.DEF"),
            (Lines{location("C:\\FILES\\"), location(""), location("D:\\CD\\"),
                   location("D:\\OTHER\\"), location("M! MEMO")}));
  // 7 = 2 files from C:\FILES plus 5 from LIST.TXT.
  EXPECT_EQ(board.run().files_found, 7);
  EXPECT_EQ(board.run().name_record_count, 7u);
  EXPECT_EQ(board.run().location_record_count, 5u);

  Lines screen = board.screen();
  // The missing list shows no count, only its heading and a skip line.
  EXPECT_EQ(screen, (Lines{"", counted("Processing FileSpec C:\\FILES\\*.*", " 2"),
                           counted("Processing FileSpec C:\\EMPTY\\*.*", " 0"),
                           counted("Processing FileDir C:\\BBS\\LIST.TXT", " 5"),
                           "Processing FileDir C:\\BBS\\MISSING.TXT",
                           "   C:\\BBS\\MISSING.TXT not found.  Skipping"}));
  EXPECT_EQ(
      board.log_messages(),
      (Lines{"+ Processing FileSpec C:\\FILES\\*.*", "+ Processing FileSpec C:\\EMPTY\\*.*",
             "+ Processing FileDir C:\\BBS\\LIST.TXT", "+ Processing FileDir C:\\BBS\\MISSING.TXT",
             "! File List C:\\BBS\\MISSING.TXT not found.  Skipping (Error 2, file not found)"}));
}

// A file's size is the one it has when the scan records its directory, as a
// single pass over the directories sees it, however the run is timed: the
// run's own log, in the last directory scanned, holds every line logged
// before, that directory's own "Processing FileSpec" line among them.
TEST(ScanPhase, SizesAreThoseWhenTheDirectoryIsRecorded) {
  // Three full runs on fresh boards, so the check is made across runs whose timing may differ.
  for (int night = 0; night < 3; ++night) {
    IndexBoard board;
    for (int d = 0; d < 8; ++d) {
      std::string dir = "C:\\AREA" + std::to_string(d) + "\\";
      for (int f = 0; f < 2000; ++f) fs_add(board, dir + "F" + std::to_string(f) + ".ZIP");
      board.add_spec(dir + "*.*");
    }
    board.add_spec("C:\\BBS\\*.*");
    board.run_index();

    std::string log = board.fs.contents("C:\\BBS\\KOBRIX.LOG");
    std::string heading = "Processing FileSpec C:\\BBS\\*.*\r\n";
    // The heading's offset plus its length is the log's byte count through that line, which is the
    // size the record must show.
    size_t logged = log.find(heading);
    ASSERT_NE(logged, std::string::npos);
    RecordLayout layout = record_layout(board.run().settings);
    std::string recorded;
    for (const std::string& record : board.lines("C:\\BBS\\FIDX.WRK")) {
      // Offsets come from the run's own layout; if more than one KOBRIX.LOG record appears, the
      // last one wins.
      if (record.starts_with("KOBRIX.LOG "))
        recorded = trim(record.substr(layout.size_offset(), kSizeWidth));
    }
    EXPECT_EQ(recorded, std::to_string(logged + heading.size())) << "night " << night;
  }
}

TEST(ScanPhase, KeepModeKeepsLocationNumbersAndRebuildsNames) {
  IndexBoard board;
  board.fs.add_file("C:\\BBS\\LIDX.DEF", std::string("C:\\OLD\\") + std::string(56, ' ') + ".\r\n" +
                                             "C:\\FILES\\" + std::string(54, ' ') + ".\r\n");
  // GONE.ZIP is not found again: the rebuilt name file drops it, and only the .BAK copy keeps it.
  board.fs.add_file("C:\\BBS\\FIDX.DEF", "GONE.ZIP       1\r\n");
  board.fs.add_file("C:\\FILES\\A.ZIP", "a");
  board.fs.add_file("C:\\NEW\\B.ZIP", "b");
  board.run().configure().WRITEMODE = "KEEP";
  board.add_spec("C:\\FILES\\*.*");
  board.add_spec("C:\\NEW\\*.*");
  board.run_index();
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"), (Lines{"A.ZIP          2", "B.ZIP          3"}));
  Lines locations = board.lines("C:\\BBS\\LIDX.DEF");
  ASSERT_EQ(locations.size(), 3u);
  EXPECT_EQ(locations[2].substr(0, 8), "C:\\NEW\\ ");
  EXPECT_EQ(board.fs.contents("C:\\BBS\\FIDX.BAK"), "GONE.ZIP       1\r\n");
}

TEST(ScanPhase, TooManyDirectoriesSkipsFilesOfFurtherDirectoriesOnce) {
  IndexBoard board;
  std::string table;
  for (int n = 1; n <= 9999; ++n) {
    std::string directory = "C:\\D" + std::to_string(n) + "\\";
    directory.resize(63, ' ');
    table += directory + ".\r\n";
  }
  board.fs.add_file("C:\\BBS\\LIDX.DEF", table);
  board.fs.add_file("C:\\D7\\KNOWN.ZIP", "k");
  board.fs.add_file("C:\\X1\\LOST.ZIP", "l");
  board.fs.add_file("C:\\X2\\LOST2.ZIP", "l");
  board.run().configure().WRITEMODE = "KEEP";
  // X1 comes before the known D7 and X2 after it, so the failure neither ends the scan nor is
  // reported twice.
  board.add_spec("C:\\X1\\*.*");
  board.add_spec("C:\\D7\\*.*");
  board.add_spec("C:\\X2\\*.*");
  // With LOGLEVEL 0 the single warning is the whole expected log.
  board.run().configure().LOGLEVEL = 0;
  board.run_index();
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"), (Lines{"KNOWN.ZIP      7"}));
  EXPECT_EQ(board.log_messages(), (Lines{"! Too Many Directories!"}));
  // The table's size is unchanged: no location was added.
  EXPECT_EQ(board.fs.contents("C:\\BBS\\LIDX.DEF").size(), table.size());
}

// An empty scan (a drive that is not mounted) leaves the board as it found
// it: the index it had, in either write mode (the backups stay), and no
// empty index or work file where there was none; the log closes.
TEST(ScanPhase, NothingFoundLeavesTheBoardAsFound) {
  // Four runs: each write mode, with and without an existing index.
  for (const char* mode : {"REPLACE", "KEEP"}) {
    for (bool with_index : {true, false}) {
      IndexBoard board;
      if (with_index) {
        board.fs.add_file("C:\\BBS\\FIDX.DEF", "OLD.ZIP        1\r\n");
        board.fs.add_file("C:\\BBS\\LIDX.DEF", "old locations");
        board.fs.add_file("C:\\BBS\\FIDXT.DEF", "old tab");
      }
      board.fs.add_directory("C:\\EMPTY");
      board.add_spec("C:\\EMPTY\\*.*");
      board.run().configure().WRITEMODE = mode;
      board.run().configure().LOGLEVEL = 0;
      // Every file present before the run, compared afterwards once the log file the run writes is
      // dropped.
      const std::vector<std::string> before = board.fs.files();
      int code = -1;
      try {
        start_ffs_phase(board.run());
        open_index_files(board.run());
        scan_phase(board.run());
        FAIL() << "the run went on";
      } catch (const RunStop& stop) {
        // complete_stop turns the stop into the exit code; an empty scan must give 0, not a
        // failure.
        code = board.run().complete_stop(stop);
      }
      const std::string where = std::string(mode) + (with_index ? " with an index" : " without");
      EXPECT_EQ(code, 0) << where;
      if (with_index) {
        EXPECT_EQ(board.fs.contents("C:\\BBS\\FIDX.DEF"), "OLD.ZIP        1\r\n") << where;
        EXPECT_EQ(board.fs.contents("C:\\BBS\\LIDX.DEF"), "old locations") << where;
        EXPECT_EQ(board.fs.contents("C:\\BBS\\FIDXT.DEF"), "old tab") << where;
        // The backup made at phase start is kept.
        EXPECT_TRUE(board.fs.has_file("C:\\BBS\\FIDX.BAK")) << where;
      } else {
        std::vector<std::string> after = board.fs.files();
        after.erase(std::remove(after.begin(), after.end(), board.run().settings.LOGFILE),
                    after.end());
        EXPECT_EQ(after, before) << where;
      }
      EXPECT_FALSE(board.fs.has_file("C:\\BBS\\FIDX.WRK")) << where;
      EXPECT_EQ(board.log_messages(),
                (Lines{"! No Files to Process!", "+ End KOBRIX version 3.0", ""}))
          << where;
      Lines screen = board.screen();
      ASSERT_GE(screen.size(), 2u);
      EXPECT_EQ(screen[screen.size() - 2], "");
      EXPECT_EQ(screen.back(), "No Files to Process!");
    }
  }
}

TEST(ScanPhase, AFailedBackupEndsTheRunWithTheIndexUntouched) {
  IndexBoard board;
  board.fs.add_file("C:\\BBS\\FIDX.DEF", "OLD.ZIP        1\r\n");
  // Writes to the backup fail as a full disk: start_ffs_phase must stop with exit code 1, leave
  // the index as it was and leave no backup.
  board.fs.fail_writes_to("C:\\BBS\\FIDX.BAK", kDiskFull);
  try {
    start_ffs_phase(board.run());
    FAIL() << "the run went on";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code(), 1);
  }
  EXPECT_EQ(board.fs.contents("C:\\BBS\\FIDX.DEF"), "OLD.ZIP        1\r\n");
  EXPECT_FALSE(board.fs.has_file("C:\\BBS\\FIDX.BAK"));
}

}  // namespace
}  // namespace kobrix
