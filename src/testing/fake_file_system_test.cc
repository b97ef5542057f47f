/*
 * Exercises FakeFileSystem through the FileSystem interface and the text file helpers: case-blind
 * lookup, relative names resolved against the current drive and directory, modification times on
 * writing versus copying, faults injected per file and by write count, scratch directories, and
 * use from several threads at once. Each test builds its own fake, so no state passes between
 * tests.
 */
#include "testing/fake_file_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_file.h"

namespace kobrix {
namespace {

TEST(FakeFileSystemTest, HelpersAndRelativeNames) {
  FakeFileSystem fs;
  fs.add_file("C:\\BBS\\KOBRIX.CFG", "cfg", DateTime{1995, 4, 5, 6, 7, 8});
  fs.add_directory("E:\\FILES\\NEW");
  // Lookup ignores case, so the lower-case path finds the name stored in upper case; has_file is
  // false for a directory of that name.
  EXPECT_TRUE(fs.has_file("c:\\bbs\\kobrix.cfg"));
  EXPECT_FALSE(fs.has_file("C:\\BBS"));
  EXPECT_TRUE(fs.has_directory("E:\\FILES\\NEW"));
  EXPECT_EQ(fs.contents("C:\\BBS\\KOBRIX.CFG"), "cfg");
  EXPECT_EQ(fs.mtime("C:\\BBS\\KOBRIX.CFG").year, 1995);

  // With C:\BBS current, "KOBRIX.CFG", "C:KOBRIX.CFG" and "..\BBS\KOBRIX.CFG" all resolve to
  // C:\BBS\KOBRIX.CFG, while the leading backslash in "\KOBRIX.CFG" anchors at the root, where
  // there is no such file.
  fs.set_current('C', "BBS");
  EXPECT_EQ(fs.current_drive(), 'C');
  EXPECT_EQ(fs.current_directory(), "BBS");
  EXPECT_EQ(fs.exists("KOBRIX.CFG"), kOk);
  EXPECT_EQ(fs.exists("C:KOBRIX.CFG"), kOk);
  EXPECT_EQ(fs.exists("..\\BBS\\KOBRIX.CFG"), kOk);
  EXPECT_EQ(fs.exists("\\KOBRIX.CFG"), kFileNotFound);
  Search search;
  // A drive with no directory searches that drive's current directory, which for E is its root
  // since only C's was set.
  EXPECT_EQ(fs.find_first("E:*.*", kAttrDirectory, search), kOk);  // root of E
  EXPECT_EQ(search.current().name, "FILES");

  // Written files get the clock's time; copies keep the source's.
  fs.set_time(DateTime{2024, 12, 31, 23, 59, 0});
  // The relative name lands in the current directory, C:\BBS.
  ASSERT_EQ(write_whole_file(fs, "NEW.TXT", "n"), kOk);
  EXPECT_EQ(fs.mtime("C:\\BBS\\NEW.TXT").year, 2024);
  ASSERT_EQ(fs.copy_file("KOBRIX.CFG", "E:\\FILES\\K.BAK"), kOk);
  EXPECT_EQ(fs.mtime("E:\\FILES\\K.BAK").year, 1995);
  // Listed in byte order across drives, with the names as stored.
  EXPECT_EQ(fs.files(), (std::vector<std::string>{"C:\\BBS\\KOBRIX.CFG", "C:\\BBS\\NEW.TXT",
                                                  "E:\\FILES\\K.BAK"}));
  // Stored names win over the given spelling, so the lower-case input comes back as "FILES" and
  // "K.BAK".
  EXPECT_EQ(fs.host_path("e:\\files\\k.bak"), "/fake/E/FILES/K.BAK");
}

TEST(FakeFileSystemTest, InjectedFaults) {
  FakeFileSystem fs;
  fs.add_file("C:\\A.DAT", "a");
  fs.fail_writes_to("c:\\b.dat", kDiskFull);
  EXPECT_EQ(write_whole_file(fs, "C:\\B.DAT", "b"), kDiskFull);
  // The copy onto the refused file reports kCopyShortWrite, not the injected kDiskFull.
  EXPECT_EQ(fs.copy_file("C:\\A.DAT", "C:\\B.DAT"), kCopyShortWrite);
  fs.fail_opens_of("C:\\A.DAT", kAccessDenied);
  std::string text;
  EXPECT_EQ(read_whole_file(fs, "C:\\A.DAT", text), kAccessDenied);

  // The n-th write fails once, or from then on.
  fs.fail_nth_write(2, kWriteProtected);
  RecordFile records;
  ASSERT_EQ(records.open(fs, "C:\\R.DAT", OpenMode::kCreate, 4), kOk);  // write 1
  EXPECT_EQ(records.write(1, "abcd"), kOk);
  EXPECT_EQ(records.close(), kWriteProtected);  // write 2
  // The failure was not persistent, so the third write goes through.
  EXPECT_EQ(write_whole_file(fs, "C:\\C.DAT", "c"), kOk);
  fs.fail_nth_write(1, kDiskFull, true);
  EXPECT_EQ(fs.delete_file("C:\\C.DAT"), kDiskFull);
  EXPECT_EQ(fs.rename_file("C:\\C.DAT", "C:\\D.DAT"), kDiskFull);
  // Switched off; the delete that now succeeds shows the failed one above removed nothing.
  fs.fail_nth_write(0, 0);
  EXPECT_EQ(fs.delete_file("C:\\C.DAT"), kOk);
}

TEST(FakeFileSystemTest, ScratchDirectoriesComeAndGo) {
  FakeFileSystem fs;
  std::string a;
  std::string b;
  ASSERT_EQ(fs.make_scratch_directory(a), kOk);
  ASSERT_EQ(fs.make_scratch_directory(b), kOk);
  EXPECT_NE(a, b);
  // The returned path is used with a file name appended directly, so it ends in a separator.
  ASSERT_EQ(write_whole_file(fs, a + "FILE_ID.DIZ", "x"), kOk);
  fs.remove_scratch_directory(a);
  EXPECT_FALSE(fs.has_directory(a));
  EXPECT_TRUE(fs.has_directory(b));
}

// Threads that each write, copy, rename and delete files of their own and
// read a shared one, while another searches and lists: each sees its own
// files whole, and a file lock has one holder at a time.
TEST(FakeFileSystemTest, MayBeSharedBetweenThreads) {
  FakeFileSystem fs;
  EXPECT_TRUE(fs.shared_between_threads());
  fs.add_file("C:\\SHARED.TXT", std::string(5000, 's'));
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  std::atomic<int> holders{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> finished{0};
  // Each thread gets its own directory, so only SHARED.TXT and its lock are common to all threads.
  for (int t = 0; t < kThreads; ++t) fs.add_directory("C:\\T" + std::to_string(t));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string dir = "C:\\T" + std::to_string(t) + "\\";
      for (int round = 0; round < kRounds; ++round) {
        const std::string text = std::to_string(t) + ":" + std::to_string(round);
        std::string back;
        EXPECT_EQ(write_whole_file(fs, dir + "A.TXT", text), kOk);
        EXPECT_EQ(fs.copy_file(dir + "A.TXT", dir + "B.TXT"), kOk);
        EXPECT_EQ(fs.rename_file(dir + "B.TXT", dir + "C.TXT"), kOk);
        EXPECT_EQ(read_whole_file(fs, dir + "C.TXT", back), kOk);
        EXPECT_EQ(back, text);
        EXPECT_EQ(fs.delete_file(dir + "C.TXT"), kOk);
        EXPECT_EQ(read_whole_file(fs, "C:\\SHARED.TXT", back), kOk);
        EXPECT_EQ(back.size(), 5000u);
        std::unique_ptr<FileLock> lock;
        // The lock is released when `lock` leaves scope at the end of the round; a second holder
        // inside this window would push `holders` above 1.
        if (fs.lock_file("C:\\SHARED.TXT", lock) == kOk) {
          if (++holders > 1) overlapped = true;
          --holders;
        }
      }
      ++finished;
    });
  }
  // The main thread keeps searching and listing until every worker has finished, so tree reads
  // overlap the workers' writes.
  while (finished < kThreads) {
    Search search;
    fs.find_first("C:\\T0\\*.*", kAttrNormal, search);
    fs.files();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  for (int t = 0; t < kThreads; ++t) {
    const std::string dir = "C:\\T" + std::to_string(t) + "\\";
    // Each thread leaves its last round's text, for thread 2 "2:99", and deleted its C.TXT every
    // round.
    EXPECT_EQ(fs.contents(dir + "A.TXT"), std::to_string(t) + ":" + std::to_string(kRounds - 1));
    EXPECT_FALSE(fs.has_file(dir + "C.TXT"));
  }
}

}  // namespace
}  // namespace kobrix
