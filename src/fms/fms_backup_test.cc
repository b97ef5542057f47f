/*
 * Runs back_up_fms_file against a fake file system and checks what it takes from the backup's
 * first line: line length, widths, header and layout. It also checks which files it leaves in
 * place and how the working-file names follow WORKDIR, FMSALPHA and the FFS work file.
 */
#include "fms/fms_backup.h"

#include <gtest/gtest.h>

#include "testing/fms_test_support.h"

namespace kobrix {
namespace {

class FmsBackupTest : public ::testing::Test, public FmsFixture {};

TEST_F(FmsBackupTest, TakesMeasuresAndLayoutFromTheOldFile) {
  const std::string main80 = fit("A.ZIP", 80);
  // The line length is that of the backup's first line without its CRLF: "\FMS" gives 4 and "\FMS
  // TOP " gives 9. A missing backup, or one of only "\r\n" (2 bytes), gives the default of 82.
  // "rebuilt from backup" has no DIR1.DIR, so the old DIR1.BAK is kept and read.
  struct Case {
    const char* name;
    std::string contents;  // of DIR1.DIR; "-" for none
    std::string old_backup;
    const char* configured_format;
    bool has_old;
    int line_length;
    std::string header;
    std::string format;
  } cases[] = {
      {"plain header", "\\FMS\r\n" + fit("A.ZIP", 82) + "\r\n", "", "TOP", true, 4, "\\FMS", ""},
      {"top header", "\\FMS TOP \r\n", "", "", true, 9, "\\FMS TOP ", "\\FMS TOP "},
      {"main line 80", main80 + "\r\n", "", "", true, 80, "", ""},
      {"keeps format", main80 + "\r\n", "", "TOP", true, 80, "", "TOP"},
      {"new file", "-", "", "", false, 82, "", ""},
      {"two bytes", "\r\n", "", "", false, 82, "", ""},
      {"rebuilt from backup", "-", main80 + "\r\n", "", true, 80, "", ""},
  };
  for (const auto& c : cases) {
    FmsFixture f;
    f.run.fms_format = c.configured_format;
    f.run.configure().FMSALPHA = "C:\\BBS\\ALPHA.TXT";
    f.fs.add_file("C:\\BBS\\ALPHA.TXT", "listing");
    if (c.contents != "-") f.fs.add_file("C:\\BBS\\DIR1.DIR", c.contents);
    if (!c.old_backup.empty()) f.fs.add_file("C:\\BBS\\DIR1.BAK", c.old_backup);
    FmsFile file;
    back_up_fms_file(f.run, 1, file);
    EXPECT_EQ(file.has_old, c.has_old) << c.name;
    EXPECT_EQ(file.line_length, c.line_length) << c.name;
    // These expectations hold only if the fixture's FMSEXTRA and FMSCATLEN add up to 3 and its
    // FMSDESCLEN is 46.
    EXPECT_EQ(file.description_width, c.line_length - 36) << c.name;
    EXPECT_EQ(file.width_difference, c.line_length - 82) << c.name;
    EXPECT_EQ(file.header, c.header) << c.name;
    // A "\FMS" header resets a configured "TOP" to the plain layout and a TOP header sets it,
    // while a main line leaves the configured layout alone.
    EXPECT_EQ(f.run.fms_format, c.format) << c.name;
    EXPECT_EQ(f.run.fms.srt, c.has_old ? "C:\\BBS\\DIR1.SRT" : "") << c.name;
    // The listings stay as they are until their replacements are written.
    EXPECT_EQ(f.fs.has_file("C:\\BBS\\DIR1.DIR"), c.contents != "-") << c.name;
    if (c.contents != "-") {
      EXPECT_EQ(f.fs.contents("C:\\BBS\\DIR1.DIR"), c.contents) << c.name;
      EXPECT_EQ(f.fs.contents("C:\\BBS\\DIR1.BAK"), c.contents) << c.name;
    }
    EXPECT_EQ(f.fs.contents("C:\\BBS\\ALPHA.BAK"), "listing");
    EXPECT_EQ(f.fs.contents("C:\\BBS\\ALPHA.TXT"), "listing");
    EXPECT_EQ(f.run.current_fms, "C:\\BBS\\DIR1.DIR");
    EXPECT_EQ(f.run.fms.backup, "C:\\BBS\\DIR1.BAK");
  }
}

// The layout one FMS file's header gives stays for the next file, unless
// that file's own first line replaces it.
TEST_F(FmsBackupTest, TheLayoutOfOneFmsFileCarriesOverToTheNext) {
  run.configure().FMSFILE = {"C:\\BBS\\DIR1.DIR", "C:\\BBS\\DIR2.DIR", "C:\\BBS\\DIR3.DIR"};
  fs.add_file("C:\\BBS\\DIR1.DIR", "\\FMS TOP \r\n");
  fs.add_file("C:\\BBS\\DIR2.DIR", fit("A.ZIP", 82) + "\r\n");
  fs.add_file("C:\\BBS\\DIR3.DIR", "\\FMS\r\n");
  FmsFile file;
  back_up_fms_file(run, 1, file);
  back_up_fms_file(run, 2, file);
  // DIR2 starts with a main line, so DIR1's TOP layout is still in force after it.
  EXPECT_EQ(run.fms_format, "\\FMS TOP ");
  back_up_fms_file(run, 3, file);
  EXPECT_EQ(run.fms_format, "");
  EXPECT_EQ(run.settings.FMSFORMAT, "");  // as configured
}

TEST_F(FmsBackupTest, KeepsTheFileWhenItsBackupCannotBeMade) {
  fs.add_file("C:\\BBS\\DIR1.DIR", "\\FMS\r\n");
  // The copy to DIR1.BAK fails, so the run stops before the backup name is entered in run.fms.
  fs.fail_writes_to("C:\\BBS\\DIR1.BAK", kDiskFull);
  FmsFile file;
  EXPECT_THROW(back_up_fms_file(run, 1, file), RunStop);
  EXPECT_EQ(fs.contents("C:\\BBS\\DIR1.DIR"), "\\FMS\r\n");
  EXPECT_TRUE(run.fms.backup.empty());  // nothing to restore from
}

TEST_F(FmsBackupTest, AListingWithTheSameBackupNameLeavesTheFmsBackupAlone) {
  // The listing's backup would also be C:\BBS\DIR1.BAK; the lowercase name still counts as the
  // same file, so it is skipped and DIR1.BAK keeps the FMS file.
  run.configure().FMSALPHA = "C:\\BBS\\dir1.alp";
  fs.add_file("C:\\BBS\\DIR1.DIR", "\\FMS\r\n");
  fs.add_file("C:\\BBS\\DIR1.ALP", "listing\r\n");
  FmsFile file;
  back_up_fms_file(run, 1, file);
  EXPECT_EQ(fs.contents("C:\\BBS\\DIR1.BAK"), "\\FMS\r\n");
  EXPECT_TRUE(file.has_old);
  EXPECT_TRUE(run.fms.alpha_backup.empty());
}

TEST_F(FmsBackupTest, NamesOfTheWorkingFiles) {
  FmsNames plain = fms_names(run, "C:\\BBS\\DIR1.DIR");
  EXPECT_EQ(plain.backup, "C:\\BBS\\DIR1.BAK");
  EXPECT_EQ(plain.srt, "C:\\BBS\\DIR1.SRT");
  EXPECT_EQ(plain.ext, "C:\\BBS\\DIR1.EXT");
  EXPECT_EQ(plain.wrk, "C:\\BBS\\DIR1.WRK");
  EXPECT_EQ(plain.alpha_backup, "");
  // WORKDIR moves the sort and work files but not the backup, which stays beside its file; the
  // listing's backup stays beside the listing.
  run.configure().WORKDIR = "D:\\TEMP";
  run.configure().FMSALPHA = "C:\\LIST\\ALL.TXT";
  FmsNames work = fms_names(run, "C:\\BBS\\DIR1.DIR");
  EXPECT_EQ(work.backup, "C:\\BBS\\DIR1.BAK");
  EXPECT_EQ(work.srt, "D:\\TEMP\\DIR1.SRT");
  EXPECT_EQ(work.wrk, "D:\\TEMP\\DIR1.WRK");
  EXPECT_EQ(work.alpha_backup, "C:\\LIST\\ALL.BAK");
  // The FFS work file of NAMEFILE FIDX.DEF is FIDX.WRK: an FMS file FIDX.DIR
  // in the same directory would share it.
  run.ffs.work_file = "d:\\temp\\fidx.wrk";
  // The clashing work file takes the extension MRG, even though the FFS name is given in lower
  // case.
  EXPECT_EQ(fms_names(run, "C:\\BBS\\FIDX.DIR").wrk, "D:\\TEMP\\FIDX.MRG");
}

}  // namespace
}  // namespace kobrix
