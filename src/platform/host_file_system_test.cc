#include "platform/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include "test_support/temp_directory.h"

namespace kobrix {
namespace {

std::vector<std::string> names(const Search& search) {
  std::vector<std::string> out;
  for (const DirEntry& e : search.entries) out.push_back(e.name);
  return out;
}

void set_mtime(const std::string& host, int year, int month, int day, int hour = 12) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  struct timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ::utimes(host.c_str(), times);
}

class HostFileSystemTest : public ::testing::Test {
 protected:
  TempDirectory dir_;
  HostFileSystem fs_{{{'D', dir_.path()}}};
};

TEST_F(HostFileSystemTest, SearchSeesEightDotThreeNamesUpperCasedInByteOrder) {
  dir_.write("zeta.txt", "z");
  dir_.write("Alpha.TXT", "aa");
  dir_.write("long file name.txt", "");
  dir_.write("two.dots.txt", "");
  dir_.write("b~1", "");
  dir_.mkdir("sub");
  ASSERT_EQ(::symlink("zeta.txt", (dir_ / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "dangle.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);

  Search search;
  ASSERT_EQ(fs_.find_first("D:\\*.*", kAttrNormal, search), kOk);
  EXPECT_EQ(names(search), (std::vector<std::string>{"ALPHA.TXT", "B~1", "LINK.TXT", "ZETA.TXT"}));
  EXPECT_EQ(search.current().size, 2u);
  EXPECT_EQ(search.current().attr, kAttrNormal);

  ASSERT_EQ(fs_.find_first("d:/*.*", kAttrDirectory, search), kOk);
  EXPECT_EQ(names(search),
            (std::vector<std::string>{"ALPHA.TXT", "B~1", "LINK.TXT", "SUB", "ZETA.TXT"}));
  EXPECT_EQ(search.entries[3].attr, kAttrDirectory);
  EXPECT_NE(search.entries[3].inode, 0u);

  // Find next walks the list and then reports the end.
  Search saved = search;
  int steps = 0;
  while (FileSystem::find_next(search) == kOk) ++steps;
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(FileSystem::find_next(search), kNoMoreFiles);
  EXPECT_EQ(saved.current().name, "ALPHA.TXT");
}

TEST_F(HostFileSystemTest, ResultCodes) {
  dir_.mkdir("empty");
  dir_.mkdir("bbs");
  dir_.write("bbs/fidx.def", "x");
  struct Case {
    const char* spec;
    uint8_t attr;
    int rc;
  };
  const Case cases[] = {
      {"", kAttrNormal, kPathNotFound},
      {"D:\\BBS\\FIDX.DEF", kAttrNormal, kOk},
      {"D:\\BBS\\NOSUCH.DEF", kAttrNormal, kFileNotFound},
      {"D:\\BBS\\*.XYZ", kAttrNormal, kNoMoreFiles},
      {"D:\\EMPTY\\*.*", kAttrDirectory, kNoMoreFiles},
      {"D:\\NOSUCH\\*.*", kAttrDirectory, kPathNotFound},
      {"D:\\BBS\\FIDX.DEF\\*.*", kAttrNormal, kPathNotFound},
      {"D:\\BBS", kAttrNormal, kFileNotFound},  // a directory is no normal file
      {"D:\\BBS", kAttrDirectory, kOk},
      {"D:\\BBS\\", kAttrDirectory, kOk},  // searches "*.*"
      {"Q:\\BBS\\*.*", kAttrDirectory, kPathNotFound},
      {"D:\\BBS\\..\\..\\..\\BBS\\FIDX.DEF", kAttrNormal, kOk},  // ".." stays on the drive
  };
  for (const Case& c : cases) {
    Search search;
    EXPECT_EQ(fs_.find_first(c.spec, c.attr, search), c.rc) << c.spec;
  }
  EXPECT_EQ(fs_.exists(""), kPathNotFound);
  EXPECT_EQ(fs_.exists("d:\\bbs\\Fidx.Def"), kOk);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs_.open("D:\\NOSUCH\\X.DEF", OpenMode::kCreate, file), kPathNotFound);
  EXPECT_EQ(fs_.open("D:\\BBS\\X.DEF", OpenMode::kRead, file), kFileNotFound);
  EXPECT_EQ(fs_.open("D:\\BBS", OpenMode::kRead, file), kAccessDenied);
  EXPECT_EQ(fs_.delete_file("D:\\BBS\\X.DEF"), kFileNotFound);
  EXPECT_EQ(fs_.delete_file("D:\\BBS"), kAccessDenied);
  EXPECT_EQ(fs_.delete_file("D:\\BBS\\FIDX.DEF"), kOk);
  EXPECT_FALSE(dir_.exists("bbs/fidx.def"));
}

TEST_F(HostFileSystemTest, PermissionAndErrnoCodes) {
  EXPECT_EQ(HostFileSystem::dos_code(ENOENT, true), kFileNotFound);
  EXPECT_EQ(HostFileSystem::dos_code(ENOENT, false), kPathNotFound);
  EXPECT_EQ(HostFileSystem::dos_code(EACCES, true), kAccessDenied);
  EXPECT_EQ(HostFileSystem::dos_code(EROFS, true), kWriteProtected);
  EXPECT_EQ(HostFileSystem::dos_code(ENOSPC, true), kDiskFull);
  EXPECT_EQ(HostFileSystem::dos_code(EIO, true), kGeneralFailure);
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  dir_.mkdir("locked");
  dir_.write("locked/a.txt", "a");
  ::chmod((dir_ / "locked").c_str(), 0);
  Search search;
  EXPECT_EQ(fs_.find_first("D:\\LOCKED\\*.*", kAttrNormal, search), kAccessDenied);
  ::chmod((dir_ / "locked").c_str(), 0755);
}

TEST_F(HostFileSystemTest, NamesResolveWithoutRegardToCase) {
  dir_.mkdir("Files");
  dir_.write("Files/readme.TXT", "second");
  dir_.write("Files/ReadMe.txt", "first in byte order");
  dir_.write("Files/exact.txt", "lower");
  dir_.write("Files/EXACT.TXT", "upper");
  std::string text;
  EXPECT_EQ(read_whole_file(fs_, "D:\\FILES\\README.TXT", text), kOk);
  EXPECT_EQ(text, "first in byte order");
  EXPECT_EQ(read_whole_file(fs_, "D:\\files\\exact.txt", text), kOk);
  EXPECT_EQ(text, "lower");
  EXPECT_EQ(read_whole_file(fs_, "D:\\FILES\\EXACT.TXT", text), kOk);
  EXPECT_EQ(text, "upper");

  // A new file takes the name as given; an existing one in another case is reused.
  dir_.write("Files/fidx.def", "old");
  EXPECT_EQ(write_whole_file(fs_, "D:\\FILES\\FIDX.DEF", "new"), kOk);
  EXPECT_EQ(dir_.read("Files/fidx.def"), "new");
  EXPECT_FALSE(dir_.exists("Files/FIDX.DEF"));
  EXPECT_EQ(write_whole_file(fs_, "D:\\FILES\\LIDX.DEF", "x"), kOk);
  EXPECT_TRUE(dir_.exists("Files/LIDX.DEF"));

  // Two names that differ only in case show up once.
  Search search;
  ASSERT_EQ(fs_.find_first("D:\\FILES\\EXACT.*", kAttrNormal, search), kOk);
  EXPECT_EQ(names(search), std::vector<std::string>{"EXACT.TXT"});

  EXPECT_EQ(fs_.host_path("d:\\FILES\\readme.txt\\NEW\\X"),
            dir_.path() + "/Files/ReadMe.txt/NEW/X");
  EXPECT_EQ(fs_.host_path("Q:\\X"), "");
}

TEST_F(HostFileSystemTest, DatesComeFromTheModificationTimeInLocalTime) {
  dir_.write("new.txt", "");
  dir_.write("old.txt", "");
  set_mtime(dir_ / "new.txt", 1996, 7, 31, 23);
  set_mtime(dir_ / "old.txt", 1975, 6, 15);
  Search search;
  ASSERT_EQ(fs_.find_first("D:\\NEW.TXT", kAttrNormal, search), kOk);
  EXPECT_EQ(search.current().year, 1996);
  EXPECT_EQ(search.current().month, 7);
  EXPECT_EQ(search.current().day, 31);
  ASSERT_EQ(fs_.find_first("D:\\OLD.TXT", kAttrNormal, search), kOk);
  EXPECT_EQ(search.current().year, 1980);
  EXPECT_EQ(search.current().month, 1);
  EXPECT_EQ(search.current().day, 1);
}

TEST_F(HostFileSystemTest, CopyReplacesAndKeepsTheModificationTime) {
  std::string big(10000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  dir_.write("src.dat", big);
  dir_.write("DST.DAT", "old contents");
  set_mtime(dir_ / "src.dat", 1994, 3, 2);
  ASSERT_EQ(fs_.copy_file("D:\\SRC.DAT", "D:\\dst.dat"), kOk);
  EXPECT_EQ(dir_.read("DST.DAT"), big);
  EXPECT_FALSE(dir_.exists("dst.dat"));
  struct stat a;
  struct stat b;
  ::stat((dir_ / "src.dat").c_str(), &a);
  ::stat((dir_ / "DST.DAT").c_str(), &b);
  EXPECT_EQ(a.st_mtime, b.st_mtime);

  EXPECT_EQ(fs_.copy_file("", "D:\\X"), kCopyNoSource);
  EXPECT_EQ(fs_.copy_file("D:\\SRC.DAT", ""), kCopyNoDestination);
  EXPECT_EQ(fs_.copy_file("D:\\NONE.DAT", "D:\\X"), kFileNotFound);
  EXPECT_EQ(fs_.copy_file("D:\\SRC.DAT", "D:\\NODIR\\X"), kPathNotFound);
  // Copying a file onto itself leaves it whole.
  EXPECT_EQ(fs_.copy_file("D:\\SRC.DAT", "D:\\src.dat"), kAccessDenied);
  EXPECT_EQ(dir_.read("src.dat"), big);
}

TEST_F(HostFileSystemTest, CopyReportsAFullDisk) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  HostFileSystem fs({{'D', dir_.path()}, {'F', "/dev"}});
  dir_.write("src.dat", "data");
  EXPECT_EQ(fs.copy_file("D:\\SRC.DAT", "F:\\FULL"), kCopyShortWrite);
  EXPECT_EQ(write_whole_file(fs, "F:\\FULL", "data"), kDiskFull);
}

TEST_F(HostFileSystemTest, RenameReplacesTheDestination) {
  dir_.write("a.wrk", "new");
  dir_.write("A.DEF", "old");
  ASSERT_EQ(fs_.rename_file("D:\\A.WRK", "D:\\a.def"), kOk);
  EXPECT_EQ(dir_.read("A.DEF"), "new");
  EXPECT_FALSE(dir_.exists("a.wrk"));
  EXPECT_EQ(fs_.rename_file("D:\\A.WRK", "D:\\B.DEF"), kFileNotFound);
}

TEST_F(HostFileSystemTest, CurrentDriveAndRelativeNamesFollowTheWorkingDirectory) {
  dir_.mkdir("bbs");
  dir_.mkdir("bbs/Sub");
  dir_.write("bbs/cfg.txt", "in bbs");
  dir_.write("root.txt", "at root");
  HostFileSystem fs({{'C', "/"}, {'D', dir_.path()}});
  std::string text;
  {
    ScopedChdir cd(dir_ / "bbs/Sub");
    ASSERT_TRUE(cd.ok());
    EXPECT_EQ(fs.current_drive(), 'D');
    EXPECT_EQ(fs.current_directory(), "BBS\\SUB");
    EXPECT_EQ(read_whole_file(fs, "..\\CFG.TXT", text), kOk);
    EXPECT_EQ(text, "in bbs");
    EXPECT_EQ(read_whole_file(fs, "D:..\\CFG.TXT", text), kOk);
    EXPECT_EQ(read_whole_file(fs, "\\ROOT.TXT", text), kOk);
    EXPECT_EQ(read_whole_file(fs, "..\\..\\..\\..\\ROOT.TXT", text), kOk);
    EXPECT_EQ(text, "at root");
  }
  {
    ScopedChdir cd(dir_.path());
    EXPECT_EQ(fs.current_drive(), 'D');
    EXPECT_EQ(fs.current_directory(), "");
    EXPECT_EQ(read_whole_file(fs, "bbs/cfg.txt", text), kOk);
  }
  {
    // Outside every mapping the current drive is C at its root; relative
    // names still start at the working directory.
    HostFileSystem only_d({{'D', dir_ / "bbs"}});
    ScopedChdir cd(dir_.path());
    EXPECT_EQ(only_d.current_drive(), 'C');
    EXPECT_EQ(only_d.current_directory(), "");
    EXPECT_EQ(read_whole_file(only_d, "ROOT.TXT", text), kOk);
    EXPECT_EQ(read_whole_file(only_d, "D:CFG.TXT", text), kOk);
    EXPECT_EQ(read_whole_file(only_d, "C:\\ROOT.TXT", text), kPathNotFound);
  }
}

TEST_F(HostFileSystemTest, ScratchDirectoryIsReachableAndRemoved) {
  ScopedChdir cd(dir_.path());
  std::string scratch;
  ASSERT_EQ(fs_.make_scratch_directory(scratch), kOk);
  ASSERT_EQ(scratch.substr(0, 3), "D:\\");
  ASSERT_EQ(scratch.back(), '\\');
  ASSERT_EQ(write_whole_file(fs_, scratch + "FILE_ID.DIZ", "desc"), kOk);
  std::string host = fs_.host_path(scratch + "FILE_ID.DIZ");
  EXPECT_EQ(host.substr(0, dir_.path().size()), dir_.path());
  fs_.remove_scratch_directory(scratch);
  EXPECT_NE(fs_.exists(scratch + "FILE_ID.DIZ"), kOk);
  Search search;
  EXPECT_EQ(fs_.find_first(scratch + "*.*", kAttrDirectory, search), kPathNotFound);
  // A directory it did not make is never removed.
  dir_.mkdir("keep");
  fs_.remove_scratch_directory("D:\\KEEP\\");
  EXPECT_TRUE(dir_.exists("keep"));
}

}  // namespace
}  // namespace kobrix
