#include "testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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
  EXPECT_EQ(fs.operations(), 5);  // reading is not counted
}

}  // namespace
}  // namespace kobrix
