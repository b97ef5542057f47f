// The same DOS behaviour from the host file system (on a temporary
// directory mapped as drive D) and from the in-memory one.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

#include "platform/host_file_system.h"
#include "testing/fake_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

// A drive D to test on, filled below the file system's back.
class Board {
 public:
  // The fixture holds a board as std::unique_ptr<Board>, so deleting it through the base runs the
  // derived board's destructor and destroys its members.
  virtual ~Board() = default;
  // The file system under test; every expectation goes through it, while file(), dir() and
  // stored() go around its FileSystem interface.
  virtual FileSystem& fs() = 0;
  // `path` below the drive's root, "/" separated, names stored as given.
  virtual void file(const std::string& path, const std::string& contents) = 0;
  // Creates a directory with the spelling given; the tests create a parent before anything inside
  // it.
  virtual void dir(const std::string& path) = 0;
  // Whether an entry with exactly this spelling is stored; the tests use it to tell which case a
  // write, copy or rename left behind.
  virtual bool stored(const std::string& path) = 0;
};

// Turns a board path into a name on drive D with case kept: "sub/inner.txt" becomes
// "D:\sub\inner.txt".
std::string dos(const std::string& path) {
  std::string out = "D:\\" + path;
  for (char& c : out) c = c == '/' ? '\\' : c;
  return out;
}

// Drive D is a temporary host directory; files are written into it directly, not through the
// HostFileSystem under test.
class HostBoard : public Board {
 public:
  FileSystem& fs() override { return fs_; }
  void file(const std::string& path, const std::string& contents) override {
    dir_.write(path, contents);
  }
  void dir(const std::string& path) override { dir_.mkdir(path); }
  bool stored(const std::string& path) override { return dir_.exists(path); }

 private:
  TempDirectory dir_;
  // Declared after dir_, so the directory exists and has its path when the drive table is built,
  // and fs_ is destroyed before it.
  HostFileSystem fs_{{{'D', dir_.path()}}};
};

// An in-memory file system with drive D only; each stored name is the DOS form of the board path.
class FakeBoard : public Board {
 public:
  FakeBoard() { fs_.add_drive('D'); }
  FileSystem& fs() override { return fs_; }
  void file(const std::string& path, const std::string& contents) override {
    // Every file gets one fixed date; the copy test only compares a copy's date with its source's.
    fs_.add_file(dos(path), contents, DateTime{2001, 2, 3, 4, 5, 6});
  }
  void dir(const std::string& path) override { fs_.add_directory(dos(path)); }
  // Compares the exact DOS spelling with each listed file, so a name stored in another case does
  // not count.
  bool stored(const std::string& path) override {
    for (const std::string& f : fs_.files()) {
      if (f == dos(path)) return true;
    }
    return false;
  }

 private:
  FakeFileSystem fs_;
};

// The names of a search's entries, in the order the search holds them.
std::vector<std::string> names(const Search& search) {
  std::vector<std::string> out;
  for (const DirEntry& e : search.entries) out.push_back(e.name);
  return out;
}

// Each TEST_P runs once on the host file system and once on the fake, with the same expectations,
// so the two must agree.
class FileSystemConformanceTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A fresh board for each test; any parameter other than "host" gives the fake.
  void SetUp() override {
    if (GetParam() == "host") {
      board_ = std::make_unique<HostBoard>();
    } else {
      board_ = std::make_unique<FakeBoard>();
    }
  }
  FileSystem& fs() { return board_->fs(); }
  std::unique_ptr<Board> board_;
};

TEST_P(FileSystemConformanceTest, SearchSeesEightDotThreeNamesUpperCasedInByteOrder) {
  board_->file("zeta.txt", "z");
  board_->file("Alpha.TXT", "aa");
  // Neither this nor two.dots.txt is a valid 8.3 name, so no search below lists them.
  board_->file("long file name.txt", "");
  board_->file("two.dots.txt", "");
  board_->file("b~1", "");
  board_->file("exact.txt", "");
  // Upper-cases to the same name as exact.txt; each listing shows one EXACT.TXT.
  board_->file("EXACT.TXT", "");
  board_->dir("sub");

  Search search;
  // Without kAttrDirectory, SUB is left out; the rest come in byte order of their upper-case
  // names, so B~1 falls between ALPHA.TXT and EXACT.TXT.
  ASSERT_EQ(fs().find_first("D:\\*.*", kAttrNormal, search), kOk);
  EXPECT_EQ(names(search), (std::vector<std::string>{"ALPHA.TXT", "B~1", "EXACT.TXT", "ZETA.TXT"}));
  // Right after find_first the current entry is the first one, ALPHA.TXT, whose contents "aa" make
  // size 2.
  EXPECT_EQ(search.current().size, 2u);

  // A lower-case drive and "/" separators are accepted; with kAttrDirectory, SUB takes its
  // byte-order place before ZETA.TXT.
  ASSERT_EQ(fs().find_first("d:/*.*", kAttrDirectory, search), kOk);
  EXPECT_EQ(names(search),
            (std::vector<std::string>{"ALPHA.TXT", "B~1", "EXACT.TXT", "SUB", "ZETA.TXT"}));
  EXPECT_EQ(search.entries[3].attr, kAttrDirectory);
  // The walk test compares directories' inodes, so a search must fill them in.
  EXPECT_NE(search.entries[3].inode, 0u);

  // Lives in SUB, so it changes only what the inner search below finds.
  board_->file("sub/inner.txt", "");
  // The copy checked at the end shows that stepping one Search leaves a copy of it where it was.
  Search saved = search, inner;
  std::vector<std::string> walked;
  // find_next is static and is given only the Search; it returns kOk while entries remain.
  while (FileSystem::find_next(search) == kOk) {
    walked.push_back(search.current().name);
    // A second search between the steps of the first leaves it where it was.
    ASSERT_EQ(fs().find_first("D:\\SUB\\*.*", kAttrNormal, inner), kOk);
    EXPECT_EQ(names(inner), std::vector<std::string>{"INNER.TXT"});
  }
  // The walk begins after ALPHA.TXT, which was current already, and ends with the fifth entry.
  EXPECT_EQ(walked, (std::vector<std::string>{"B~1", "EXACT.TXT", "SUB", "ZETA.TXT"}));
  // Once the entries are used up, a further step still reports kNoMoreFiles.
  EXPECT_EQ(FileSystem::find_next(search), kNoMoreFiles);
  EXPECT_EQ(saved.current().name, "ALPHA.TXT");

  // A pattern without an extension matches only names that have none: B~1 and SUB.
  ASSERT_EQ(fs().find_first("D:\\*", kAttrDirectory, search), kOk);
  EXPECT_EQ(names(search), (std::vector<std::string>{"B~1", "SUB"}));
}

TEST_P(FileSystemConformanceTest, WalkSearchSeesWhatADirectorySearchSees) {
  board_->file("zeta.txt", "z");
  board_->file("exact.txt", "");
  board_->file("EXACT.TXT", "");
  board_->file("long file name.txt", "");
  board_->dir("sub");
  // Upper-cases to EXACT.DIR, so E*.* sees it beside EXACT.TXT in both searches.
  board_->dir("Exact.Dir");
  board_->dir("empty");
  // Covers a match-all pattern, a prefix, an empty directory, a missing one, and a directory named
  // without a pattern.
  for (const char* spec : {"D:\\*.*", "D:\\E*.*", "D:\\EMPTY\\*.*", "D:\\NOSUCH\\*.*", "D:\\SUB"}) {
    Search full, walk;
    int rc = fs().find_first(spec, kAttrDirectory, full);
    // Failing specs must fail with the same code, such as kPathNotFound for NOSUCH.
    EXPECT_EQ(fs().find_first_for_walk(spec, walk), rc) << spec;
    EXPECT_EQ(names(walk), names(full)) << spec;
    // Bounded by both sizes, so a count already reported as different does not read past either
    // vector.
    for (size_t i = 0; i < walk.entries.size() && i < full.entries.size(); ++i) {
      EXPECT_EQ(walk.entries[i].attr, full.entries[i].attr) << spec << " " << i;
      // Only directories' inodes are compared; a walk search need not fill in a file's.
      if (full.entries[i].attr == kAttrDirectory) {
        EXPECT_EQ(walk.entries[i].inode, full.entries[i].inode) << spec << " " << i;
      }
    }
  }
}

TEST_P(FileSystemConformanceTest, ResultCodes) {
  board_->dir("empty");
  board_->dir("bbs");
  board_->file("bbs/fidx.def", "x");
  // One find_first call: the spec, the attribute mask and the DOS result code expected.
  struct Case {
    const char* spec;
    uint8_t attr;
    int rc;
  };
  // A wildcard that matches nothing gives kNoMoreFiles, a single missing name gives kFileNotFound,
  // and a missing path, a file used as a directory or an unmapped drive gives kPathNotFound.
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
      {"D:\\BBS\\", kAttrNormal, kPathNotFound},
      {"Q:\\BBS\\*.*", kAttrDirectory, kPathNotFound},
      {"D:\\BBS\\..\\..\\..\\BBS\\FIDX.DEF", kAttrNormal, kOk},  // ".." stays on the drive
  };
  // A fresh Search for each case, so no result carries over.
  for (const Case& c : cases) {
    Search search;
    EXPECT_EQ(fs().find_first(c.spec, c.attr, search), c.rc) << c.spec;
  }
  // An empty name fails as a path, as the empty search spec does.
  EXPECT_EQ(fs().exists(""), kPathNotFound);
  EXPECT_EQ(fs().exists("d:\\bbs\\Fidx.Def"), kOk);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs().open("D:\\NOSUCH\\X.DEF", OpenMode::kCreate, file), kPathNotFound);
  EXPECT_EQ(fs().open("D:\\BBS\\X.DEF", OpenMode::kRead, file), kFileNotFound);
  EXPECT_EQ(fs().open("D:\\BBS", OpenMode::kRead, file), kAccessDenied);
  EXPECT_EQ(fs().open("Q:\\X.DEF", OpenMode::kCreate, file), kPathNotFound);
  EXPECT_EQ(fs().delete_file("D:\\BBS\\X.DEF"), kFileNotFound);
  // The refusal leaves the directory in place, so the file inside it can still be deleted next.
  EXPECT_EQ(fs().delete_file("D:\\BBS"), kAccessDenied);
  EXPECT_EQ(fs().delete_file("D:\\BBS\\FIDX.DEF"), kOk);
  // The delete removed the stored file itself, not only its DOS name.
  EXPECT_FALSE(board_->stored("bbs/fidx.def"));
}

TEST_P(FileSystemConformanceTest, NamesResolveWithoutRegardToCase) {
  board_->dir("Files");
  board_->file("Files/readme.TXT", "second");
  // Neither spelling matches README.TXT exactly, so a lookup takes the first in byte order:
  // "ReadMe.txt", since 'R' (0x52) sorts before 'r' (0x72).
  board_->file("Files/ReadMe.txt", "first in byte order");
  board_->file("Files/exact.txt", "lower");
  board_->file("Files/EXACT.TXT", "upper");
  std::string text;
  EXPECT_EQ(read_whole_file(fs(), "D:\\FILES\\README.TXT", text), kOk);
  EXPECT_EQ(text, "first in byte order");
  // exact.txt stands as written, so it wins over EXACT.TXT.
  EXPECT_EQ(read_whole_file(fs(), "D:\\files\\exact.txt", text), kOk);
  EXPECT_EQ(text, "lower");
  EXPECT_EQ(read_whole_file(fs(), "D:\\FILES\\EXACT.TXT", text), kOk);
  EXPECT_EQ(text, "upper");
  // A search lists each name once, as the lookup of its upper-case name finds it.
  board_->file("Files/zz.txt", "1");
  board_->file("Files/ZZ.TXT", "22");
  // These are three spellings of ZZ.TXT; the upper-case one stands as written and is the one
  // listed, with size 2.
  board_->file("Files/Zz.txt", "333");
  Search search;
  ASSERT_EQ(fs().find_first("D:\\FILES\\*.TXT", kAttrNormal, search), kOk);
  std::vector<std::pair<std::string, uint32_t>> listed;
  // Pairs of name and size show which stored file each listed name came from: README.TXT's 19
  // bytes are ReadMe.txt's.
  for (const DirEntry& entry : search.entries) listed.emplace_back(entry.name, entry.size);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, uint32_t>>{
                        {"EXACT.TXT", 5}, {"README.TXT", 19}, {"ZZ.TXT", 2}}));

  // A new file takes the name as given; an existing one in another case is reused.
  board_->file("Files/fidx.def", "old");
  // fidx.def already exists, so the write replaces it under its stored spelling.
  EXPECT_EQ(write_whole_file(fs(), "D:\\FILES\\FIDX.DEF", "new"), kOk);
  EXPECT_EQ(read_whole_file(fs(), "D:\\Files\\fidx.def", text), kOk);
  EXPECT_EQ(text, "new");
  EXPECT_FALSE(board_->stored("Files/FIDX.DEF"));
  // No file of this name exists, so it is created as written, in upper case.
  EXPECT_EQ(write_whole_file(fs(), "D:\\FILES\\LIDX.DEF", "x"), kOk);
  EXPECT_TRUE(board_->stored("Files/LIDX.DEF"));
}

TEST_P(FileSystemConformanceTest, CopyReplacesAndKeepsTheDate) {
  std::string big(10000, 'x');
  // Bytes of i * 7, truncated to a char, vary from one offset to the next, so a copy that drops or
  // shifts data fails the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  board_->file("src.dat", big);
  // The copy below targets dst.dat, which must replace this file rather than add a second
  // spelling.
  board_->file("DST.DAT", "old contents");
  Search before;
  ASSERT_EQ(fs().find_first("D:\\SRC.DAT", kAttrNormal, before), kOk);
  ASSERT_EQ(fs().copy_file("D:\\SRC.DAT", "D:\\dst.dat"), kOk);
  std::string text;
  EXPECT_EQ(read_whole_file(fs(), "D:\\DST.DAT", text), kOk);
  EXPECT_EQ(text, big);
  EXPECT_FALSE(board_->stored("dst.dat"));
  Search after;
  ASSERT_EQ(fs().find_first("D:\\DST.DAT", kAttrNormal, after), kOk);
  // Only year, month and day are compared.
  EXPECT_EQ(after.current().year, before.current().year);
  EXPECT_EQ(after.current().month, before.current().month);
  EXPECT_EQ(after.current().day, before.current().day);

  EXPECT_EQ(fs().copy_file("", "D:\\X"), kCopyNoSource);
  EXPECT_EQ(fs().copy_file("D:\\SRC.DAT", ""), kCopyNoDestination);
  EXPECT_EQ(fs().copy_file("D:\\NONE.DAT", "D:\\X"), kFileNotFound);
  EXPECT_EQ(fs().copy_file("D:\\SRC.DAT", "D:\\NODIR\\X"), kPathNotFound);
  // Copying a file onto itself leaves it whole.
  EXPECT_EQ(fs().copy_file("D:\\SRC.DAT", "D:\\src.dat"), kAccessDenied);
  EXPECT_EQ(read_whole_file(fs(), "D:\\SRC.DAT", text), kOk);
  EXPECT_EQ(text, big);
}

TEST_P(FileSystemConformanceTest, RenameReplacesTheDestination) {
  board_->file("a.wrk", "new");
  board_->file("A.DEF", "old");
  // The target exists as A.DEF; renaming onto a.def replaces its contents and keeps the stored
  // spelling A.DEF.
  ASSERT_EQ(fs().rename_file("D:\\A.WRK", "D:\\a.def"), kOk);
  std::string text;
  EXPECT_EQ(read_whole_file(fs(), "D:\\A.DEF", text), kOk);
  EXPECT_EQ(text, "new");
  EXPECT_TRUE(board_->stored("A.DEF"));
  EXPECT_FALSE(board_->stored("a.wrk"));
  // The source was moved away, so renaming it again fails as a missing file.
  EXPECT_EQ(fs().rename_file("D:\\A.WRK", "D:\\B.DEF"), kFileNotFound);
}

TEST_P(FileSystemConformanceTest, FilesWriteReadAndAppend) {
  std::unique_ptr<File> file;
  // kAppend creates LOG.TXT when it is missing.
  ASSERT_EQ(fs().open("D:\\LOG.TXT", OpenMode::kAppend, file), kOk);
  ASSERT_EQ(file->write_at(0, "one\r\n", 5), kOk);
  ASSERT_EQ(file->close(), kOk);
  ASSERT_EQ(fs().open("D:\\LOG.TXT", OpenMode::kAppend, file), kOk);
  // The offset is ignored in append mode: this line lands after "one\r\n".
  ASSERT_EQ(file->write_at(0, "two\r\n", 5), kOk);
  ASSERT_EQ(file->close(), kOk);
  ASSERT_EQ(fs().open("D:\\LOG.TXT", OpenMode::kReadWrite, file), kOk);
  // Two lines of 5 bytes each.
  EXPECT_EQ(file->size(), 10u);
  // kReadWrite neither truncates nor appends: "ONE" overwrites the first three bytes in place.
  ASSERT_EQ(file->write_at(0, "ONE", 3), kOk);
  char buffer[16];
  size_t got = 0;
  // Only 5 bytes remain from offset 5, so got reports 5 of the 16 asked for, and the read still
  // returns kOk.
  ASSERT_EQ(file->read_at(5, buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "two\r\n");
  ASSERT_EQ(file->close(), kOk);
  std::string text;
  EXPECT_EQ(read_whole_file(fs(), "D:\\LOG.TXT", text), kOk);
  EXPECT_EQ(text, "ONE\r\ntwo\r\n");
  // kCreate truncates the existing file to empty.
  ASSERT_EQ(fs().open("D:\\LOG.TXT", OpenMode::kCreate, file), kOk);
  EXPECT_EQ(file->size(), 0u);
}

// One holder at a time, whatever name reaches the file; the file itself is
// left as it is.
TEST_P(FileSystemConformanceTest, LockHasOneHolderAtATime) {
  board_->dir("BBS");
  board_->file("BBS/KOBRIX.CFG", "cfg");
  std::unique_ptr<FileLock> first, second;
  ASSERT_EQ(fs().lock_file("D:\\BBS\\KOBRIX.CFG", first), kOk);
  // Another spelling of the same file meets the held lock.
  EXPECT_EQ(fs().lock_file("d:\\bbs\\kobrix.cfg", second), kLockViolation);
  // A failed lock leaves its output empty.
  EXPECT_EQ(second, nullptr);
  // Releasing the lock object frees the file for the next holder.
  first.reset();
  EXPECT_EQ(fs().lock_file("D:/BBS/KOBRIX.CFG", second), kOk);
  // A missing file and a missing directory give the same codes a lookup would.
  EXPECT_EQ(fs().lock_file("D:\\BBS\\NOSUCH.CFG", first), kFileNotFound);
  EXPECT_EQ(fs().lock_file("D:\\NOSUCH\\KOBRIX.CFG", first), kPathNotFound);
  std::string text;
  EXPECT_EQ(read_whole_file(fs(), "D:\\BBS\\KOBRIX.CFG", text), kOk);
  EXPECT_EQ(text, "cfg");
}

// A directory's lock holds while the files in it are replaced, and has one
// holder whatever name reaches the directory.
TEST_P(FileSystemConformanceTest, DirectoryLockOutlivesTheFilesInIt) {
  board_->dir("BBS");
  board_->file("BBS/KOBRIX.CFG", "cfg");
  std::unique_ptr<FileLock> first, second;
  // A trailing backslash locks the directory itself, not a file in it.
  ASSERT_EQ(fs().lock_file("D:\\BBS\\", first), kOk);
  // KOBRIX.CFG is replaced by writing a new file and renaming it over the old one while the
  // directory stays locked.
  ASSERT_EQ(write_whole_file(fs(), "D:\\BBS\\KOBRIX.NEW", "edited"), kOk);
  ASSERT_EQ(fs().rename_file("D:\\BBS\\KOBRIX.NEW", "D:\\BBS\\KOBRIX.CFG"), kOk);
  EXPECT_EQ(fs().lock_file("d:\\bbs\\", second), kLockViolation);
  EXPECT_EQ(fs().lock_file("D:\\BBS\\KOBRIX.CFG", second), kOk);  // the file's lock is another
  // Both locks are released, the file's first; afterwards another spelling can take the directory.
  second.reset();
  first.reset();
  EXPECT_EQ(fs().lock_file("D:/BBS/", second), kOk);
  // A missing directory gives kPathNotFound, as its lookup would.
  EXPECT_EQ(fs().lock_file("D:\\NOSUCH\\", first), kPathNotFound);
}

// These are the two parameter names SetUp tells apart; each test is listed once for each.
INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileSystemConformanceTest,
                         ::testing::Values("host", "fake"));

}  // namespace
}  // namespace kobrix
