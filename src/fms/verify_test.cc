/*
 * Drives the verification and re-indexing phases on a fixture file system holding three named
 * files, checking the appended work records, the sorter command, the screen counts and the
 * FMS-file numbers written back.
 */
#include <gtest/gtest.h>

#include "fms/fms_phases.h"
#include "testing/fms_test_support.h"

namespace kobrix {
namespace {

class VerifyTest : public ::testing::Test, public FmsFixture {
 protected:
  // Each of the three names gets a name record and a work record built from it, so verification
  // finds them all; FMSMISSING and a 72-byte tab record meet verify_phase's entry conditions.
  void SetUp() override {
    run.configure().FMSMISSING = "MISSING";
    run.tab_record = std::string(72, '\xFF');  // slots below 1: no bounds
    RecordLayout layout = record_layout(run.settings);
    std::string names, works;
    for (const char* n : {"ABC.ZIP", "B.ZIP", "ZED.ARC"}) {
      std::string rec = make_name_record(layout, n, 1, clock.time, 'F');
      names += rec;
      works += make_work_record(layout, rec, "10", "01/01/95", 'F');
    }
    fs.add_file(run.settings.NAMEFILE, names);
    fs.add_file(run.ffs.work_file, works);
  }
};

// The lowercase abc.zip is not matched, so it and both GONE.ZIP lines get placeholders, appended
// in listing order, while ABC.ZIP and ZED.ARC are the 2 verified; the "\FMS" and extended lines
// are not counted.
TEST_F(VerifyTest, MissingEntriesBecomePlaceholdersAndTheWorkFileIsSorted) {
  write_lines("C:\\BBS\\DIR1.DIR",
              {"\\FMS", line("ABC.ZIP", "1", "01-01-95", "here", "001"), " extended line",
               line("abc.zip", "1", "01-01-95", "case", "001"),
               line("GONE.ZIP", "1", "01-01-95", "gone", "001"),
               line("ZED.ARC", "1", "01-01-95", "here", "001"),
               line("GONE.ZIP", "1", "01-01-95", "twice", "001")});
  std::string before = fs.contents(run.ffs.work_file);
  verify_phase(run);
  EXPECT_EQ(fs.contents(run.ffs.work_file), before + work("abc.zip", 0, "", "") +
                                                work("GONE.ZIP", 0, "", "") +
                                                work("GONE.ZIP", 0, "", ""));
  ASSERT_EQ(runner.lines.size(), 1u);
  EXPECT_EQ(runner.lines[0], "QSORT C:\\BBS\\FIDX.WRK ");
  EXPECT_NE(terminal.output.find("2 Files Verified"), std::string::npos);
  EXPECT_NE(terminal.output.find("3 Files Missing"), std::string::npos);
}

TEST_F(VerifyTest, RunsOnlyWhenDue) {
  struct Case {
    const char* name;
    void (*change)(FmsFixture&);
  } cases[] = {
      {"no FMSMISSING", [](FmsFixture& f) { f.run.configure().FMSMISSING.clear(); }},
      {"no tab", [](FmsFixture& f) { f.run.tab_record.clear(); }},
      {"no file", [](FmsFixture& f) { f.fs.delete_file("C:\\BBS\\DIR1.DIR"); }},
      {"two bytes", [](FmsFixture& f) { f.fs.add_file("C:\\BBS\\DIR1.DIR", "X\r"); }},
      {"empty first entry",
       [](FmsFixture& f) {
         f.run.configure().FMSFILE = {"", "C:\\BBS\\DIR1.DIR"};
       }},
  };
  // SetUp runs again for each case, so only one entry condition is broken at a time; the listing
  // is written first, so a case can replace or delete it.
  for (const auto& c : cases) {
    SetUp();
    write_lines("C:\\BBS\\DIR1.DIR", {line("GONE.ZIP", "1", "01-01-95", "gone", "001")});
    std::string before = fs.contents(run.ffs.work_file);
    c.change(*this);
    verify_phase(run);
    EXPECT_EQ(fs.contents(run.ffs.work_file), before) << c.name;
  }
  // No case reaches the sorter.
  EXPECT_TRUE(runner.lines.empty());
}

// B.ZIP is listed in DIR1 and DIR2 and gets 002, the later one; NONE.DIR does not exist and is
// skipped, yet DIR4 still gets its place 4, not 3.
TEST_F(VerifyTest, ReindexingGivesEachListedFileTheNumberOfItsLastFmsFile) {
  run.configure().FMSFILE = {"C:\\BBS\\DIR1.DIR", "C:\\BBS\\DIR2.DIR", "C:\\BBS\\NONE.DIR",
                             "C:\\BBS\\DIR4.DIR"};
  write_lines("C:\\BBS\\DIR1.DIR", {"\\FMS", line("ABC.ZIP", "1", "01-01-95", "x", "001"),
                                    line("B.ZIP", "1", "01-01-95", "x", "001")});
  write_lines("C:\\BBS\\DIR2.DIR", {line("B.ZIP", "1", "01-01-95", "x", "001"), " ext"});
  write_lines("C:\\BBS\\DIR4.DIR", {line("ZED.ARC", "1", "01-01-95", "x", "001")});
  reindex_directories_phase(run);
  RecordLayout layout = record_layout(run.settings);
  auto lines = read_lines(run.ffs.work_file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(layout.fms_number_offset(), 3), "001");
  EXPECT_EQ(lines[1].substr(layout.fms_number_offset(), 3), "002");
  EXPECT_EQ(lines[2].substr(layout.fms_number_offset(), 3), "004");
  EXPECT_NE(terminal.output.find("Files ReIndexed"), std::string::npos);
}

}  // namespace
}  // namespace kobrix
