/*
 * Runs a whole index on an IndexBoard and checks the tab phase. The checks cover the tab record
 * for the worked example, the skipping of both tab and reindexing when TABFILE is empty, and, with
 * MAKERFM, the carrying of each file's date-added field from the previous name file across two
 * runs.
 */
#include <gtest/gtest.h>

#include "ffs/ffs_records.h"
#include "testing/index_test_fixture.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

TEST(TabPhase, WritesTheWorkedExample) {
  IndexBoard board;
  for (std::string name :
       {"A1", "A2", "A3", "A4", "A5", "C1", "C2", "C3", "C4", "X1", "X2", "X3"}) {
    board.fs.add_file("C:\\F\\" + name + ".ZIP", name);
  }
  board.add_spec("C:\\F\\*.*");
  board.run_index();
  std::string expected;
  // Each slot is two bytes, the value and then a zero byte, which fits here because every expected
  // value is below 256.
  for (char c : kTabCharacters) {
    int slot = c <= 'A' ? 1 : c <= 'C' ? 6 : c <= 'X' ? 10 : 1;
    expected += static_cast<char>(slot);
    expected += '\0';
  }
  EXPECT_EQ(board.fs.contents("C:\\BBS\\FIDXT.DEF"), expected);
  EXPECT_EQ(board.run().tab_record, expected);
  Lines log = board.log_messages();
  EXPECT_NE(std::find(log.begin(), log.end(), ": 12 Files Processed"), log.end());
}

TEST(TabPhase, NoTabFileNoTabAndNoReindexing) {
  IndexBoard board;
  board.fs.add_file("C:\\F\\A.ZIP", "a");
  board.fs.add_file("C:\\BBS\\FIDX.DEF", "A.ZIP          1\r\n");
  board.add_spec("C:\\F\\*.*");
  // An empty TABFILE makes tab_phase return before it creates the tab file or reindexes, even with
  // MAKERFM set and a name file present.
  board.run().configure().TABFILE = "";
  board.run().configure().MAKERFM = true;
  board.run_index();
  EXPECT_TRUE(board.run().tab_record.empty());
  for (const std::string& line : board.log_messages()) {
    EXPECT_EQ(line.find("ReIndexing"), std::string::npos);
    EXPECT_EQ(line.find("Creating"), std::string::npos);
  }
}

// Night one indexes A.ZIP and B.ZIP; by night two B.ZIP is gone and C.ZIP
// has come: A.ZIP keeps the day it first entered the index.
TEST(TabPhase, ReindexingKeepsTheDateEachFileFirstEntered) {
  IndexBoard board(DateTime{1994, 5, 3, 23, 0, 0});
  board.fs.add_file("C:\\F\\A.ZIP", "a");
  board.fs.add_file("C:\\F\\B.ZIP", "b");
  board.add_spec("C:\\F\\*.*");
  board.run().configure().MAKERFM = true;
  board.run_index();
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"),
            (Lines{"A.ZIP          1.$\"", "B.ZIP          1.$\""}));

  board.fs.delete_file("C:\\F\\B.ZIP");
  board.fs.add_file("C:\\F\\C.ZIP", "c");
  board.clock.time = DateTime{1994, 6, 10, 23, 0, 0};
  board.next_run();
  board.run_index();
  // A.ZIP matches its line in the name backup, so reindex_names copies night one's date-added
  // bytes over it; C.ZIP has no match and keeps night two's.
  EXPECT_EQ(board.lines("C:\\BBS\\FIDX.DEF"),
            (Lines{"A.ZIP          1.$\"", "C.ZIP          1.%)"}));
  Lines log = board.log_messages();
  // The count logged is every record of the name file, matched or not.
  EXPECT_NE(std::find(log.begin(), log.end(), ": 2 Files ReIndexed"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "+ ReIndexing C:\\BBS\\FIDX.DEF"), log.end());
}

}  // namespace
}  // namespace kobrix
