#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/host_file_system.h"
#include "testing/fake_file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines_of(const std::string& contents) {
    dir_.write("t.txt", contents);
    LineReader reader(fs_, "D:\\T.TXT");
    EXPECT_TRUE(reader.ok());
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_FALSE(reader.next(line));
    return lines;
  }
  std::string record(char c, size_t n) {
    std::string r(n - 2, c);
    return r + "\r\n";
  }

  TempDirectory dir_;
  HostFileSystem fs_{{{'D', dir_.path()}}};
};

TEST_F(TextFileTest, LinesEndAtCrLfLoneCrLoneLfAndCtrlZ) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string contents;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC", {"A", "B", "C"}},
      {"A\n\r\nB\r\r", {"A", "", "B", ""}},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"A\x1a", {"A"}},
      {"\x1a", {}},
      {std::string("\xc4\xcd\0x\r\n", 6), {std::string("\xc4\xcd\0x", 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.contents), c.lines);
}

TEST_F(TextFileTest, LinesCrossTheReadBuffer) {
  // A CR LF split over two reads is one line end; long lines come whole.
  std::string first(65535, 'a');
  std::string second(100000, 'b');
  EXPECT_EQ(lines_of(first + "\r\n" + second + "\r\nc"),
            (std::vector<std::string>{first, second, "c"}));
}

TEST_F(TextFileTest, MissingFileReportsItsCode) {
  LineReader reader(fs_, "D:\\NONE.TXT");
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.result(), kFileNotFound);
  std::string line;
  EXPECT_FALSE(reader.next(line));
}

// A read that fails is no end of the file: the line it cut short is not
// returned, and the failure stays for the caller to see; the same for a
// record file, whose failed read is kept until the file is opened again.
TEST(TextFileFaultTest, FailedReadsAreKeptAndTellFromTheEnd) {
  FakeFileSystem target;
  const std::string first(65536 - 3, 'a');
  target.add_file("C:\\T.TXT", first + "\r\nbbbbbbbb\r\n");
  FaultyFileSystem fs(target);
  fs.fail_nth(3, kGeneralFailure, false, FaultyFileSystem::Kind::kReads);  // the second block
  LineReader reader(fs, "C:\\T.TXT");                                      // 1: open
  std::string line;
  ASSERT_TRUE(reader.next(line));  // 2: the first block, which ends in the second line
  EXPECT_EQ(line, first);
  EXPECT_FALSE(reader.next(line));  // 3 fails: the "b" read so far is no line
  EXPECT_EQ(reader.result(), kGeneralFailure);
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(reader.result(), kGeneralFailure);

  target.add_file("C:\\R.DAT", "AAAABBBBCCCC");
  RecordFile records;
  ASSERT_EQ(records.open(fs, "C:\\R.DAT", OpenMode::kRead, 4), kOk);
  fs.fail_nth(1, kAccessDenied, false, FaultyFileSystem::Kind::kReads);
  std::string record;
  EXPECT_FALSE(records.read(1, record));
  EXPECT_EQ(records.read_status(), kAccessDenied);
  EXPECT_TRUE(records.read(2, record));  // the next read works; the failure stays
  EXPECT_EQ(record, "BBBB");
  EXPECT_FALSE(records.read(4, record));  // beyond the end
  EXPECT_EQ(records.read_status(), kAccessDenied);
  EXPECT_EQ(read_failure(records), kAccessDenied);
  records.close();
  EXPECT_EQ(records.read_status(), kAccessDenied);
  ASSERT_EQ(records.open(fs, "C:\\R.DAT", OpenMode::kRead, 4), kOk);
  EXPECT_EQ(records.read_status(), kOk);
  EXPECT_FALSE(records.read(4, record));
  EXPECT_EQ(records.read_status(), kOk);  // the end is no failure
}

TEST_F(TextFileTest, RecordCountCountsATrailingPartialRecord) {
  struct Case {
    size_t bytes;
    uint32_t count;
  };
  for (const Case& c : {Case{0, 0}, Case{10, 1}, Case{9, 1}, Case{20, 2}, Case{21, 3}}) {
    dir_.write("r.dat", std::string(c.bytes, 'x'));
    RecordFile file;
    ASSERT_EQ(file.open(fs_, "D:\\R.DAT", OpenMode::kRead, 10), kOk);
    EXPECT_EQ(file.count(), c.count) << c.bytes;
  }
  dir_.write("r.dat", "0123456789abc");
  RecordFile file;
  ASSERT_EQ(file.open(fs_, "D:\\R.DAT", OpenMode::kRead, 10), kOk);
  std::string r;
  EXPECT_TRUE(file.read(2, r));
  EXPECT_EQ(r, "abc");
  EXPECT_FALSE(file.read(3, r));
  EXPECT_FALSE(file.read(0, r));
}

TEST_F(TextFileTest, RecordsWrittenInManyBlocksReadBack) {
  const size_t len = 30;
  const uint32_t n = 10000;  // several write and read-ahead blocks
  RecordFile out;
  ASSERT_EQ(out.open(fs_, "D:\\W.DAT", OpenMode::kCreate, len), kOk);
  for (uint32_t i = 1; i <= n; ++i) {
    std::string r = std::to_string(i);
    ASSERT_EQ(out.write(i, r + record(' ', len - r.size())), kOk);
  }
  EXPECT_EQ(out.count(), n);
  EXPECT_EQ(out.write(n + 1, "too short"), kGeneralFailure);
  ASSERT_EQ(out.close(), kOk);
  EXPECT_EQ(dir_.read("W.DAT").size(), len * n);

  RecordFile in;
  ASSERT_EQ(in.open(fs_, "D:\\W.DAT", OpenMode::kRead, len), kOk);
  std::string r;
  for (uint32_t i : {n, 1u, 5000u, 2185u, n}) {
    ASSERT_TRUE(in.read(i, r));
    EXPECT_EQ(r.substr(0, r.find(' ')), std::to_string(i));
  }
}

TEST_F(TextFileTest, ReadsSeeInterleavedWrites) {
  const size_t len = 12;
  const uint32_t n = 20000;
  std::string contents;
  for (uint32_t i = 1; i <= n; ++i) contents += record('a', len);
  dir_.write("u.dat", contents);

  RecordFile file;
  ASSERT_EQ(file.open(fs_, "D:\\U.DAT", OpenMode::kReadWrite, len), kOk);
  std::string r;
  // Read each record and write it back changed, as an update pass does.
  for (uint32_t i = 1; i <= n; ++i) {
    ASSERT_TRUE(file.read(i, r));
    ASSERT_EQ(r, record('a', len)) << i;
    ASSERT_EQ(file.write(i, record('b', len)), kOk);
  }
  // Jumping writes and reads of records still in the write cache.
  ASSERT_EQ(file.write(7, record('c', len)), kOk);
  ASSERT_EQ(file.write(n + 2, record('d', len)), kOk);  // leaves a gap
  ASSERT_TRUE(file.read(7, r));
  EXPECT_EQ(r, record('c', len));
  ASSERT_TRUE(file.read(n + 2, r));
  EXPECT_EQ(r, record('d', len));
  EXPECT_EQ(file.count(), n + 2);
  ASSERT_TRUE(file.read(n, r));
  EXPECT_EQ(r, record('b', len));
  ASSERT_EQ(file.close(), kOk);

  std::string back = dir_.read("u.dat");
  ASSERT_EQ(back.size(), (n + 2) * len);
  EXPECT_EQ(back.substr(6 * len, len), record('c', len));
  EXPECT_EQ(back.substr((n - 1) * len, len), record('b', len));
  EXPECT_EQ(back.substr(n * len, len), std::string(len, '\0'));
}

}  // namespace
}  // namespace kobrix
