#include "testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/fake_file_system.h"

namespace kobrix {
namespace {

// Every kind of mutating operation counts once, and reads and searches not
// at all; the failing one changes nothing but a copy's destination.
TEST(FaultyFileSystemTest, EachMutatingOperationCountsAndCanFail) {
  struct Case {
    const char* what;
    std::function<int(FileSystem&)> operation;
    int failed_result;
    const char* a_after;  // contents of C:\A.TXT after the failed operation
    const char* b_after;  // contents of C:\B.TXT, "-" when it does not exist
  } cases[] = {
      {"open C:\\A.TXT",
       [](FileSystem& fs) {
         std::unique_ptr<File> f;
         return fs.open("C:\\A.TXT", OpenMode::kCreate, f);
       },
       kDiskFull, "abcd", "-"},
      {"copy C:\\A.TXT -> C:\\B.TXT",
       [](FileSystem& fs) { return fs.copy_file("C:\\A.TXT", "C:\\B.TXT"); }, kCopyShortWrite,
       "abcd", "ab"},
      {"delete C:\\A.TXT", [](FileSystem& fs) { return fs.delete_file("C:\\A.TXT"); }, kDiskFull,
       "abcd", "-"},
      {"rename C:\\A.TXT -> C:\\B.TXT",
       [](FileSystem& fs) { return fs.rename_file("C:\\A.TXT", "C:\\B.TXT"); }, kDiskFull, "abcd",
       "-"},
      {"make scratch directory",
       [](FileSystem& fs) {
         std::string dir;
         return fs.make_scratch_directory(dir);
       },
       kDiskFull, "abcd", "-"},
  };
  for (const Case& c : cases) {
    FakeFileSystem target;
    target.add_file("C:\\A.TXT", "abcd");
    FaultyFileSystem fs(target);
    std::string text;
    Search search;
    ASSERT_EQ(read_whole_file(fs, "C:\\A.TXT", text), kOk);
    ASSERT_EQ(fs.find_first("C:\\*.*", kAttrNormal, search), kOk);
    EXPECT_EQ(fs.operations(), 0) << c.what;

    fs.fail_nth(1, kDiskFull);
    EXPECT_EQ(c.operation(fs), c.failed_result) << c.what;
    EXPECT_EQ(fs.operations(), 1) << c.what;
    EXPECT_EQ(fs.first_failure(), c.what);
    EXPECT_EQ(target.contents("C:\\A.TXT"), c.a_after) << c.what;
    EXPECT_EQ(target.has_file("C:\\B.TXT") ? target.contents("C:\\B.TXT") : "-", c.b_after)
        << c.what;
    // Transient: the same operation works the next time.
    EXPECT_EQ(c.operation(fs), kOk) << c.what;
    EXPECT_EQ(fs.failures(), 1) << c.what;
  }
}

// Writes and the close of a written file count; a failing close still
// closes. Persistent failures hit every later operation.
TEST(FaultyFileSystemTest, WritesAndClosesCountAndFailuresPersist) {
  FakeFileSystem target;
  FaultyFileSystem fs(target);
  fs.fail_nth(3, kDiskFull, true);
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open("C:\\LOG.TXT", OpenMode::kAppend, file), kOk);  // 1
  ASSERT_EQ(file->write_at(0, "one", 3), kOk);                      // 2
  EXPECT_EQ(file->write_at(0, "two", 3), kDiskFull);                // 3
  EXPECT_EQ(file->close(), kDiskFull);                              // 4
  EXPECT_EQ(file->close(), kOk);                        // already closed: not counted again
  EXPECT_EQ(fs.delete_file("C:\\LOG.TXT"), kDiskFull);  // 5
  EXPECT_EQ(fs.operations(), 5);
  EXPECT_EQ(fs.failures(), 3);
  EXPECT_EQ(fs.first_failure(), "write C:\\LOG.TXT");
  EXPECT_EQ(target.contents("C:\\LOG.TXT"), "one");

  fs.fail_nth(0, 0);
  ASSERT_EQ(fs.open("C:\\LOG.TXT", OpenMode::kRead, file), kOk);
  EXPECT_EQ(file->close(), kOk);
  EXPECT_EQ(fs.operations(), 5);  // reading is not counted as a write
}

// Opens for reading, reads and searches count as reads, apart from the
// writes; the chosen one fails and reads nothing.
TEST(FaultyFileSystemTest, ReadsAndSearchesCountApart) {
  FakeFileSystem target;
  target.add_file("C:\\A.TXT", "abc");
  FaultyFileSystem fs(target);
  fs.fail_nth(3, kGeneralFailure, false, FaultyFileSystem::Kind::kReads);
  Search search;
  EXPECT_EQ(fs.find_first("C:\\*.*", kAttrNormal, search), kOk);  // 1
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open("C:\\A.TXT", OpenMode::kRead, file), kOk);  // 2
  char buffer[3];
  size_t got = 99;
  EXPECT_EQ(file->read_at(0, buffer, 3, &got), kGeneralFailure);  // 3
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file->read_at(0, buffer, 3, &got), kOk);  // 4: transient
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(file->close(), kOk);
  EXPECT_EQ(fs.operations(FaultyFileSystem::Kind::kReads), 4);
  EXPECT_EQ(fs.operations(), 0);
  EXPECT_EQ(fs.first_failure(), "read C:\\A.TXT");

  fs.fail_nth(1, kAccessDenied, true, FaultyFileSystem::Kind::kReads);
  EXPECT_EQ(fs.find_first("C:\\*.*", kAttrNormal, search), kAccessDenied);
  EXPECT_EQ(fs.exists("C:\\A.TXT"), kAccessDenied);
  EXPECT_EQ(fs.open("C:\\A.TXT", OpenMode::kRead, file), kAccessDenied);
  EXPECT_EQ(fs.delete_file("C:\\A.TXT"), kOk);  // writes go on
}

// A file system that records which of its calls were made.
class CallRecorder : public FileSystem {
 public:
  explicit CallRecorder(bool shared) : shared_(shared) {}
  int find_first(std::string_view, uint8_t, Search&) override { return note("find_first"); }
  int find_first_for_walk(std::string_view, Search&) override {
    return note("find_first_for_walk");
  }
  int open(std::string_view, OpenMode, std::unique_ptr<File>&) override { return note("open"); }
  bool shared_between_threads() const override {
    calls.push_back("shared_between_threads");
    return shared_;
  }
  int copy_file(std::string_view, std::string_view) override { return note("copy_file"); }
  int delete_file(std::string_view) override { return note("delete_file"); }
  int rename_file(std::string_view, std::string_view) override { return note("rename_file"); }
  int lock_file(std::string_view, std::unique_ptr<FileLock>&) override { return note("lock_file"); }
  char current_drive() override { return char(note("current_drive")); }
  std::string current_directory() override {
    note("current_directory");
    return {};
  }
  int make_scratch_directory(std::string&) override { return note("make_scratch_directory"); }
  void remove_scratch_directory(std::string_view) override { note("remove_scratch_directory"); }
  int remove_left_scratch_directory(std::string_view) override {
    return note("remove_left_scratch_directory");
  }
  std::string host_path(std::string_view) override {
    note("host_path");
    return {};
  }

  mutable std::vector<std::string> calls;

 private:
  int note(const char* call) {
    calls.push_back(call);
    return kOk;
  }
  const bool shared_;
};

// What the faulty file system does not fail it leaves to its target, every
// call of the interface, the sharing between threads included: a fault
// sweep runs the code a night runs, threads and all.
TEST(FaultyFileSystemTest, PassesEveryOtherCallOnToItsTarget) {
  for (bool shared : {false, true}) {
    CallRecorder target(shared);
    FaultyFileSystem fs(target);
    EXPECT_EQ(fs.shared_between_threads(), shared);
    Search search;
    std::unique_ptr<File> file;
    std::unique_ptr<FileLock> lock;
    std::string dir;
    fs.find_first("C:\\*.*", kAttrNormal, search);
    fs.find_first_for_walk("C:\\*.*", search);
    fs.open("C:\\A", OpenMode::kCreate, file);
    fs.copy_file("C:\\A", "C:\\B");
    fs.delete_file("C:\\A");
    fs.rename_file("C:\\A", "C:\\B");
    fs.lock_file("C:\\A", lock);
    fs.current_drive();
    fs.current_directory();
    fs.make_scratch_directory(dir);
    fs.remove_scratch_directory("C:\\KBSCR001\\");
    fs.remove_left_scratch_directory("C:\\KBSCR001\\");
    fs.host_path("C:\\A");
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{
                  "shared_between_threads", "find_first", "find_first_for_walk", "open",
                  "copy_file", "delete_file", "rename_file", "lock_file", "current_drive",
                  "current_directory", "make_scratch_directory", "remove_scratch_directory",
                  "remove_left_scratch_directory", "host_path"}));
  }
  FakeFileSystem fake;
  EXPECT_TRUE(FaultyFileSystem(fake).shared_between_threads());
}

// Threads that each work on files of their own, while another searches:
// every operation is counted once and the n-th fails exactly once, whichever
// thread asks for it; each thread's files end as it left them.
TEST(FaultyFileSystemTest, CountsOperationsFromSeveralThreads) {
  FakeFileSystem target;
  FaultyFileSystem fs(target);
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  for (int t = 0; t < kThreads; ++t) target.add_directory("C:\\T" + std::to_string(t));
  fs.fail_nth(kThreads * kRounds / 2, kDiskFull);
  std::vector<int> failed(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string name = "C:\\T" + std::to_string(t) + "\\F.TXT";
      for (int round = 0; round < kRounds; ++round) {
        // One mutating operation per round: the open; its writes and close
        // are not made.
        std::unique_ptr<File> file;
        int rc = fs.open(name, OpenMode::kReadWrite, file);
        if (rc != kOk) {
          ++failed[t];
          continue;
        }
        std::string text;
        EXPECT_EQ(read_whole_file(fs, name, text), kOk);
        Search search;
        fs.find_first("C:\\T" + std::to_string(t) + "\\*.*", kAttrNormal, search);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    Search search;
    fs.find_first("C:\\*.*", kAttrDirectory, search);
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(fs.operations(), kThreads * kRounds);
  EXPECT_EQ(fs.failures(), 1);
  int total_failed = 0;
  for (int f : failed) total_failed += f;
  EXPECT_EQ(total_failed, 1);
}

}  // namespace
}  // namespace kobrix
