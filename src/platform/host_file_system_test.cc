/*
 * Each test gets a fresh TempDirectory mapped as drive D of its own HostFileSystem, builds host
 * files with plain POSIX calls, and then checks what the DOS-facing calls report. Some tests build
 * further HostFileSystem instances with other mappings, sometimes with the working directory
 * changed for a scope. The checks cover searches, result codes, reads, host paths, copies, dates,
 * drives, file replacement and scratch directories.
 */
#include "platform/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include "testing/temp_directory.h"

namespace kobrix {
namespace {

// Keeps the order the search returned, so comparing against a list also checks the byte order of
// the upper-cased names.
std::vector<std::string> names(const Search& search) {
  std::vector<std::string> out;
  for (const DirEntry& e : search.entries) out.push_back(e.name);
  return out;
}

// Sets both access and modification time to a local calendar moment; tm_isdst of -1 lets mktime
// decide whether daylight saving applies to that date.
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

// dir_ is declared before fs_, so the directory exists by the time fs_ maps it as drive D.
class HostFileSystemTest : public ::testing::Test {
 protected:
  TempDirectory dir_;
  HostFileSystem fs_{{{'D', dir_.path()}}};
};

TEST_F(HostFileSystemTest, SearchFollowsSymlinksAndSkipsOtherKinds) {
  dir_.write("zeta.txt", "z");
  dir_.mkdir("sub");
  ASSERT_EQ(::symlink("zeta.txt", (dir_ / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (dir_ / "linkdir").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "dangle.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  Search search;
  // Asking for directories as well as files lets both the link to sub and sub itself appear.
  ASSERT_EQ(fs_.find_first("D:\\*.*", kAttrDirectory, search), kOk);
  // DANGLE.TXT (a link to nothing) and PIPE (a FIFO) are left out; the links are listed by what
  // they point to.
  EXPECT_EQ(names(search), (std::vector<std::string>{"LINK.TXT", "LINKDIR", "SUB", "ZETA.TXT"}));
  // LINK.TXT reports the size of zeta.txt, the one byte "z", because the link is followed.
  EXPECT_EQ(search.entries[0].size, 1u);
  EXPECT_EQ(search.entries[1].attr, kAttrDirectory);
  // LINKDIR and SUB are the same directory once the link is followed, so they share an inode.
  EXPECT_EQ(search.entries[1].inode, search.entries[2].inode);
}
TEST_F(HostFileSystemTest, PermissionAndErrnoCodes) {
  EXPECT_EQ(HostFileSystem::dos_code(ENOENT, true), kFileNotFound);
  EXPECT_EQ(HostFileSystem::dos_code(ENOENT, false), kPathNotFound);
  EXPECT_EQ(HostFileSystem::dos_code(EACCES, true), kAccessDenied);
  EXPECT_EQ(HostFileSystem::dos_code(EROFS, true), kWriteProtected);
  EXPECT_EQ(HostFileSystem::dos_code(ENOSPC, true), kDiskFull);
  EXPECT_EQ(HostFileSystem::dos_code(EIO, true), kGeneralFailure);
  // Root ignores permission bits, so the locked directory would still be readable and the check
  // below would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  dir_.mkdir("locked");
  dir_.write("locked/a.txt", "a");
  ::chmod((dir_ / "locked").c_str(), 0);
  Search search;
  // A directory with mode 0 cannot be listed; its mode is then put back so the directory can still
  // be removed.
  EXPECT_EQ(fs_.find_first("D:\\LOCKED\\*.*", kAttrNormal, search), kAccessDenied);
  ::chmod((dir_ / "locked").c_str(), 0755);
}

TEST_F(HostFileSystemTest, AFileReadsToItsEndAlsoAfterGrowing) {
  dir_.write("GROW.DAT", "0123456789");
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.open("D:\\GROW.DAT", OpenMode::kRead, file), kOk);
  char buffer[64];
  size_t got = 0;
  // Offset 4 of the 10-byte file gives the 6 bytes "456789", fewer than the buffer holds.
  ASSERT_EQ(file->read_at(4, buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "456789");
  std::unique_ptr<File> writer;
  ASSERT_EQ(fs_.open("D:\\GROW.DAT", OpenMode::kAppend, writer), kOk);
  // In append mode offset 0 lands at the end, so the file becomes "0123456789ABCDE", 15 bytes.
  ASSERT_EQ(writer->write_at(0, "ABCDE", 5), kOk);
  writer->close();
  // The reader opened before the file grew still reads up to the new end.
  ASSERT_EQ(file->read_at(8, buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "89ABCDE");
  // Reading at offset 15, the file's size, succeeds with zero bytes rather than failing.
  ASSERT_EQ(file->read_at(15, buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(got, 0u);
}

TEST_F(HostFileSystemTest, HostPathMatchesExistingPartsAndKeepsTheRest) {
  dir_.mkdir("Files");
  dir_.write("Files/ReadMe.txt", "");
  // Existing components take their host spelling whatever their case; past ReadMe.txt, a file, NEW
  // and X are kept as given.
  EXPECT_EQ(fs_.host_path("d:\\FILES\\readme.txt\\NEW\\X"),
            dir_.path() + "/Files/ReadMe.txt/NEW/X");
  // Forward slashes are accepted and a trailing separator is dropped.
  EXPECT_EQ(fs_.host_path("D:/files/"), dir_.path() + "/Files");
  // An unmapped drive gives an empty path.
  EXPECT_EQ(fs_.host_path("Q:\\X"), "");
}

TEST_F(HostFileSystemTest, CopyGivesTheExactModificationTime) {
  dir_.write("src.dat", "abc");
  set_mtime(dir_ / "src.dat", 1994, 3, 2);
  ASSERT_EQ(fs_.copy_file("D:\\SRC.DAT", "D:\\DST.DAT"), kOk);
  struct stat a;
  struct stat b;
  ASSERT_EQ(::stat((dir_ / "src.dat").c_str(), &a), 0);
  ASSERT_EQ(::stat((dir_ / "DST.DAT").c_str(), &b), 0);
  // Nanoseconds are compared too: the copy carries the exact time, not just the second.
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
  EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
}
TEST_F(HostFileSystemTest, DatesComeFromTheModificationTimeInLocalTime) {
  dir_.write("new.txt", "");
  dir_.write("old.txt", "");
  // 23:00 on 31 July would read as 1 August if taken as UTC in a zone west of UTC.
  set_mtime(dir_ / "new.txt", 1996, 7, 31, 23);
  set_mtime(dir_ / "old.txt", 1975, 6, 15);
  Search search;
  ASSERT_EQ(fs_.find_first("D:\\NEW.TXT", kAttrNormal, search), kOk);
  EXPECT_EQ(search.current().year, 1996);
  EXPECT_EQ(search.current().month, 7);
  EXPECT_EQ(search.current().day, 31);
  ASSERT_EQ(fs_.find_first("D:\\OLD.TXT", kAttrNormal, search), kOk);
  // A time before 1980 comes out as 1 January 1980.
  EXPECT_EQ(search.current().year, 1980);
  EXPECT_EQ(search.current().month, 1);
  EXPECT_EQ(search.current().day, 1);
}

TEST_F(HostFileSystemTest, CopyReportsAFullDisk) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  HostFileSystem fs({{'D', dir_.path()}, {'F', "/dev"}});
  dir_.write("src.dat", "data");
  // /dev/full refuses every write with ENOSPC; a copy reports that as kCopyShortWrite, while
  // writing a file reports kDiskFull.
  EXPECT_EQ(fs.copy_file("D:\\SRC.DAT", "F:\\FULL"), kCopyShortWrite);
  EXPECT_EQ(write_whole_file(fs, "F:\\FULL", "data"), kDiskFull);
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
    // The directory below the drive's root, upper-cased, with backslashes.
    EXPECT_EQ(fs.current_directory(), "BBS\\SUB");
    EXPECT_EQ(read_whole_file(fs, "..\\CFG.TXT", text), kOk);
    EXPECT_EQ(text, "in bbs");
    EXPECT_EQ(read_whole_file(fs, "D:..\\CFG.TXT", text), kOk);
    // A leading backslash starts at the root of the current drive D.
    EXPECT_EQ(read_whole_file(fs, "\\ROOT.TXT", text), kOk);
    // Steps up past the drive's root stop at that root.
    EXPECT_EQ(read_whole_file(fs, "..\\..\\..\\..\\ROOT.TXT", text), kOk);
    EXPECT_EQ(text, "at root");
  }
  {
    ScopedChdir cd(dir_.path());
    EXPECT_EQ(fs.current_drive(), 'D');
    EXPECT_EQ(fs.current_directory(), "");
    // Relative names in lower case with forward slashes resolve too.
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
    // The working directory lies outside D, so a relative name on D starts at D's root.
    EXPECT_EQ(read_whole_file(only_d, "D:CFG.TXT", text), kOk);
    // C is mapped to "/" only when no drives are given; here it is unmapped.
    EXPECT_EQ(read_whole_file(only_d, "C:\\ROOT.TXT", text), kPathNotFound);
  }
}

// A file written anew over an existing one: until it is closed the old
// contents stay under the name and the new ones lie under a name no search
// sees; at the close the new file takes the old one's place with its host
// name, mode and group, through a symlink to its target. Both ways of
// writing a file anew (open for creation, copy) do so.
TEST_F(HostFileSystemTest, AFileReplacedKeepsNameModeGroupAndSymlink) {
  // Root may give the file any group; any other user may only pick one of its own groups.
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  // Each pass builds the files anew and removes them at its end, so the second pass starts from
  // the same state.
  for (bool by_copy : {false, true}) {
    dir_.mkdir("real");
    dir_.write("files.dir", "old listing");
    dir_.write("real/all.dir", "old alpha");
    dir_.write("new.txt", "new contents");
    // ALL.DIR is a symlink, so its replacement has to land on real/all.dir.
    ASSERT_EQ(::symlink((dir_ / "real/all.dir").c_str(), (dir_ / "ALL.DIR").c_str()), 0);
    ASSERT_EQ(::chown((dir_ / "files.dir").c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod((dir_ / "files.dir").c_str(), 0664), 0);
    ASSERT_EQ(::chmod((dir_ / "real/all.dir").c_str(), 0640), 0);
    for (const char* name : {"D:\\FILES.DIR", "D:\\ALL.DIR"}) {
      if (by_copy) {
        ASSERT_EQ(fs_.copy_file("D:\\NEW.TXT", name), kOk) << name;
        continue;
      }
      std::unique_ptr<File> file;
      ASSERT_EQ(fs_.open(name, OpenMode::kCreate, file), kOk) << name;
      ASSERT_EQ(file->write_at(0, "new contents", 12), kOk);
      std::string now;
      ASSERT_EQ(read_whole_file(fs_, name, now), kOk);
      // While the new file is open, the name still reads the old contents.
      EXPECT_EQ(now.substr(0, 4), "old ") << name;
      Search search;
      ASSERT_EQ(fs_.find_first("D:\\*.*", kAttrNormal, search), kOk);
      // The temporary file written beside the target is not a valid 8.3 name, so the search does
      // not list it.
      EXPECT_EQ(names(search), (std::vector<std::string>{"ALL.DIR", "FILES.DIR", "NEW.TXT"}));
      ASSERT_EQ(file->close(), kOk);
    }
    struct stat st;
    ASSERT_EQ(::lstat((dir_ / "files.dir").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, group);
    // The replacement keeps the host's lower-case name instead of creating one spelled as in the
    // DOS call.
    EXPECT_FALSE(dir_.exists("FILES.DIR"));
    EXPECT_EQ(dir_.read("files.dir"), "new contents");
    ASSERT_EQ(::lstat((dir_ / "ALL.DIR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir_.read("real/all.dir"), "new contents");
    ASSERT_EQ(::stat((dir_ / "real/all.dir").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Closing renames the temporary files, so none are left behind.
    EXPECT_FALSE(dir_.exists(".files.dir.kobrix-new"));
    EXPECT_FALSE(dir_.exists("real/.all.dir.kobrix-new"));
    // Removes this pass's files so the next pass can create them again.
    for (const char* name : {"files.dir", "ALL.DIR", "real/all.dir", "new.txt"}) {
      ::unlink((dir_ / name).c_str());
    }
    ::rmdir((dir_ / "real").c_str());
  }
}

// A file with a second hard link is written where it is: both names read
// the new contents.
TEST_F(HostFileSystemTest, AHardLinkedFileIsWrittenInPlace) {
  dir_.write("files.dir", "old");
  ASSERT_EQ(::link((dir_ / "files.dir").c_str(), (dir_ / "other.dir").c_str()), 0);
  // With a second hard link the file is written in place, so no rename cuts the link.
  ASSERT_EQ(write_whole_file(fs_, "D:\\FILES.DIR", "new"), kOk);
  EXPECT_EQ(dir_.read("other.dir"), "new");
  EXPECT_EQ(dir_.read("files.dir"), "new");
}

// A copy that fails leaves the file it was to replace as it was, and no
// new file where there was none.
TEST_F(HostFileSystemTest, AFailedCopyChangesNothing) {
  dir_.mkdir("sub");
  dir_.write("src.dat", "source");
  dir_.write("dst.dat", "kept");
  // A directory in place of the temporary name makes the copy fail.
  dir_.mkdir(".dst.dat.kobrix-new");
  // With no existing entry, the temporary name is built from the name as given, NEW.DAT.
  dir_.mkdir("sub/.NEW.DAT.kobrix-new");
  EXPECT_NE(fs_.copy_file("D:\\SRC.DAT", "D:\\DST.DAT"), kOk);
  EXPECT_EQ(dir_.read("dst.dat"), "kept");
  EXPECT_NE(fs_.copy_file("D:\\SRC.DAT", "D:\\SUB\\NEW.DAT"), kOk);
  // A failed copy to a new name leaves no partial file behind.
  EXPECT_FALSE(dir_.exists("sub/NEW.DAT"));
}

TEST_F(HostFileSystemTest, ScratchDirectoryIsReachableAndRemoved) {
  // Makes the working directory part of drive D, so the scratch directory has a place that D
  // reaches.
  ScopedChdir cd(dir_.path());
  std::string scratch;
  ASSERT_EQ(fs_.make_scratch_directory(scratch), kOk);
  ASSERT_EQ(scratch.substr(0, 3), "D:\\");
  // The DOS path ends in a backslash, so file names can be appended to it directly.
  ASSERT_EQ(scratch.back(), '\\');
  ASSERT_EQ(write_whole_file(fs_, scratch + "FILE_ID.DIZ", "desc"), kOk);
  std::string host = fs_.host_path(scratch + "FILE_ID.DIZ");
  EXPECT_EQ(host.substr(0, dir_.path().size()), dir_.path());
  fs_.remove_scratch_directory(scratch);
  // Removal takes the directory's files with it.
  EXPECT_NE(fs_.exists(scratch + "FILE_ID.DIZ"), kOk);
  Search search;
  // The directory itself is gone too, so its path no longer resolves.
  EXPECT_EQ(fs_.find_first(scratch + "*.*", kAttrDirectory, search), kPathNotFound);
  // A directory it did not make is never removed.
  dir_.mkdir("keep");
  // Only a directory this instance made is removed.
  fs_.remove_scratch_directory("D:\\KEEP\\");
  EXPECT_TRUE(dir_.exists("keep"));
}

}  // namespace
}  // namespace kobrix
