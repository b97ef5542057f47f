/*
 * Runs process_files on files placed in the fixture's file system, then reads back the
 * merged-entry file and the alphabetical listing. The fixture's FMS file has 82-column lines and
 * an old .SRT copy, which srt() writes as concatenated records. The expected lines cover matching,
 * re-dating, category changes, missing-file sizes, size alignment and which entries reach the
 * listing. The expected values show today's date as 06-15-95.
 */
#include "fms/process_files.h"

#include <gtest/gtest.h>

#include "fms/fms_records.h"
#include "testing/fms_test_support.h"

namespace kobrix {
namespace {

class ProcessFilesTest : public ::testing::Test, public FmsFixture {
 protected:
  void SetUp() override {
    run.fms = fms_names(run, "C:\\BBS\\DIR1.DIR");
    file.name = "C:\\BBS\\DIR1.DIR";
    file.line_length = 82;
    // has_old makes the run look for the .SRT copy.
    file.has_old = true;
  }
  // The .SRT copy: main lines with their count and pointer.
  void srt(const std::vector<std::string>& records) {
    std::string text;
    for (const auto& r : records) text += r;
    fs.add_file(run.fms.srt, text);
  }
  FmsFile file;
};

TEST_F(ProcessFilesTest, MergesMatchedNewAndMissingEntries) {
  run.configure().FMSMISSING = "MISSING";
  run.configure().CATEGORYCHANGE = {{"00", "777"}, {"001", "002"}, {"001", "003"}};
  // The second A.ZIP follows an equal name and gives no entry; F.ZIP, given "002", gives none
  // either.
  fs.add_file(run.ffs.work_file,
              work("A.ZIP", 1, "1234", "06/01/95") + work("A.ZIP", 2, "1", "06/01/95") +
                  work("C.ZIP", 1, "99", "04/01/95") + work("D.ZIP", 0, "", "") +
                  work("E.ZIP", 1, "12345678", "06/20/95") +
                  work("F.ZIP", 1, "7", "06/01/95", "002") + work("G.ZIP", 1, "5", "07/01/95"));
  // B.ZIP has no work record and produces nothing. D.ZIP has no size in its work record and comes
  // out with the FMSMISSING text and its old date.
  srt({make_srt_record(line("A.ZIP", "1", "05-01-95", "Old A", "005"), 2, 1),
       make_srt_record(line("B.ZIP", "1", "05-01-95", "Old B", "005"), 0, 3),
       make_srt_record(line("C.ZIP", "1", "05-01-95", "Old C", "001"), 0, 3),
       make_srt_record(line("D.ZIP", "1", "03-03-95", "Old D", "005"), 0, 3),
       make_srt_record(line("G.ZIP", "1", "05-01-95", "Old G", "005"), 0, 3)});

  process_files(run, file);

  // A's file date, 06/01/95, is newer than 05-01-95, so A takes today's date. E is new, and its
  // 8-digit size is left-aligned. G's 07/01/95 lies after today, so G keeps its old date. The last
  // 10 characters of each line are the count (4 digits) and the pointer (6).
  EXPECT_EQ(
      read_lines(run.fms.wrk),
      (std::vector<std::string>{
          line("A.ZIP", "1234", "06-15-95", "Old A", "005") + "0002000001",  // re-dated
          line("C.ZIP", "99", "05-01-95", "Old C", "002") + "0000000003",    // category
          line("D.ZIP", "MISSING", "03-03-95", "Old D", "005") + "0000000003",
          line("E.ZIP", "12345678", "06-15-95", "<Description Unavailable>", "999") + "0000000000",
          line("G.ZIP", "5", "05-01-95", "Old G", "005") + "0000000003",  // future date
      }));
}

TEST_F(ProcessFilesTest, SearchesTheSrtCopyFromTheLastMatchOn) {
  // The old file lists B.ZIP twice and b.zip once: the first B line is
  // taken, b.zip (case differs) never matches, and a name before the last
  // match is not found again.
  fs.add_file(run.ffs.work_file, work("B.ZIP", 1, "1", "01/01/95") +
                                     work("C.ZIP", 1, "1", "01/01/95") +
                                     work("b.zip", 1, "1", "01/01/95"));
  srt({make_srt_record(line("B.ZIP", "1", "01-01-95", "first", "001"), 0, 0),
       make_srt_record(line("B.ZIP", "1", "01-01-95", "second", "001"), 0, 0),
       make_srt_record(line("C.ZIP", "1", "01-01-95", "cee", "001"), 0, 0),
       make_srt_record(line("B.ZIP", "1", "01-01-95", "late", "001"), 0, 0)});
  process_files(run, file);
  auto lines = read_lines(run.fms.wrk);
  ASSERT_EQ(lines.size(), 3u);
  // The description starts at offset 33, after name 13, size 9 and date 11.
  EXPECT_EQ(lines[0].substr(33, 6), "first ");
  EXPECT_EQ(lines[1].substr(33, 4), "cee ");
  EXPECT_EQ(lines[2].substr(0, 13), "b.zip        ");
  EXPECT_EQ(lines[2].substr(33, 25), "<Description Unavailable>");
}

TEST_F(ProcessFilesTest, DateRules) {
  // With FMSDATE "." the file's date is shown with the separator given, or as written when none is
  // set. With FMSDATE empty, the old date or today's is shown with the separator, or '-' when none
  // is set. Any other FMSDATE gives today's date.
  struct Case {
    const char* fmsdate;
    const char* separator;
    const char* file_date;
    const char* old_date;
    const char* expected;
  } cases[] = {
      {"", "-", "06/01/95", "05-01-95", " 06-15-95  "},  // newer, not after today
      {"", "-", "06/15/95", "05-01-95", " 06-15-95  "},
      {"", "-", "07/01/95", "05-01-95", " 05-01-95  "},  // in the future
      {"", "-", "05/01/95", "05-01-95", " 05-01-95  "},  // not newer
      {"", "/", "06/01/95", "05-01-95", " 06/15/95  "},
      {"", "", "06/01/95", "05-01-95", " 06-15-95  "},
      {"", "-", "01/01/80", "12-31-79", " 06-15-95  "},  // 79 is older than 80
      {"", "-", "        ", "05-01-95", " 05-01-95  "},  // placeholder
      {".", "-", "04/01/95", "05-01-95", " 04-01-95  "},
      {".", ".", "04/01/95", "05-01-95", " 04.01.95  "},
      {".", "", "04/01/95", "05-01-95", " 04/01/95  "},
      {".", "-", "        ", "05-01-95", "           "},
      {"X", "-", "04/01/95", "05-01-95", " 06-15-95  "},
  };
  for (const auto& c : cases) {
    run.configure().FMSDATE = c.fmsdate;
    run.configure().DATESEPARATOR = c.separator;
    run.configure().FMSMISSING = "";
    fs.add_file(run.ffs.work_file, work("A.ZIP", 1, "1", c.file_date));
    ++run.work_file_version;  // as every step that writes the work file does
    srt({make_srt_record(line("A.ZIP", "1", c.old_date, "Old", "001"), 0, 0)});
    process_files(run, file);
    // Offset 22 holds the 11-column date field, after name 13 and size 9.
    EXPECT_EQ(read_lines(run.fms.wrk).at(0).substr(22, 11), c.expected)
        << c.fmsdate << " " << c.separator << " " << c.file_date;
  }
}

TEST(SizeFieldTest, AlignsBySize) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {{"123", "     123 "},       {"1234567", " 1234567 "},    {"12345678", "12345678 "},
               {"123456789", "123456789"}, {"1234567890", "123456789"}, {"", "         "}};
  for (const auto& c : cases) EXPECT_EQ(size_field(c.text), c.field) << c.text;
}

TEST_F(ProcessFilesTest, ListingHoldsMatchedEntriesWithTheirExtendedLines) {
  run.configure().FMSALPHA = "C:\\BBS\\ALPHA.TXT";
  run.configure().MAXEXTENDEDLINES = 1;
  std::string a = line("A.ZIP", "1", "05-01-95", "Old A", "005");
  std::string x1 = fit("  first line", 79) + "  .";
  std::string x2 = fit("  second line", 79) + "  .";
  // Extension records: A's main line as head record 1, then its two extended lines as records 2
  // and 3; the .SRT entry points at record 1 with count 2.
  fs.add_file(run.fms.ext, make_ext_record(a, 1) + make_ext_record(x1, 0) + make_ext_record(x2, 0));
  fs.add_file(run.ffs.work_file,
              work("A.ZIP", 1, "42", "05/01/95") + work("N.ZIP", 1, "1", "05/01/95"));
  srt({make_srt_record(a, 2, 1)});
  process_files(run, file);
  // Only x1 appears, with MAXEXTENDEDLINES at 1. N.ZIP is unmatched and, because an old copy
  // exists, is not listed. The first line is the listing's header.
  EXPECT_EQ(read_lines("C:\\BBS\\ALPHA.TXT"),
            (std::vector<std::string>{fit("\\FMS TOP NOSORT", 79) + "  .",
                                      line("A.ZIP", "42", "05-01-95", "Old A", "005"), x1}));

  // A new FMS file: every entry is new and listed; no header when it is empty.
  run.configure().FMSALPHAHEADER = "";
  // Without an old file the .SRT name is cleared as well; every entry is then new, dated today and
  // listed.
  file.has_old = false;
  run.fms.srt.clear();
  process_files(run, file);
  EXPECT_EQ(read_lines("C:\\BBS\\ALPHA.TXT"),
            (std::vector<std::string>{
                line("A.ZIP", "42", "06-15-95", "<Description Unavailable>", "999"),
                line("N.ZIP", "1", "06-15-95", "<Description Unavailable>", "999")}));
}

}  // namespace
}  // namespace kobrix
