#include "ffs/qsort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "test_support/temp_directory.h"

namespace kobrix {
namespace {

struct SortCase {
  const char* name;
  std::string input;
  const char* options;
  std::string expected;
};

void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class QsortLinesTest : public testing::TestWithParam<SortCase> {};

TEST_P(QsortLinesTest, SortsAsTheOptionsSay) {
  const SortCase& c = GetParam();
  std::string data = c.input;
  std::string error;
  ASSERT_EQ(qsort_lines(data, c.options, &error), 0) << error;
  EXPECT_EQ(data, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QsortLinesTest,
    testing::Values(
        SortCase{"WholeLine", "B\r\nA2\r\nA\r\n", "", "A\r\nA2\r\nB\r\n"},
        // Unsigned bytes: 0xE9 sorts after 'z'; a blank before every name character.
        SortCase{"UnsignedBytes", "\xe9X\r\nzz\r\nA B\r\nAB\r\n", "",
                 "A B\r\nAB\r\nzz\r\n\xe9X\r\n"},
        // Equal keys keep their input order (stable).
        SortCase{"StableColumnKey", "B1\r\nA2\r\nC1\r\nA1\r\n", "/2:1", "B1\r\nC1\r\nA1\r\nA2\r\n"},
        SortCase{"ColumnToEnd", "X9B\r\nY1A\r\nZ1A\r\n", "/3", "Y1A\r\nZ1A\r\nX9B\r\n"},
        SortCase{"DescendingWholeLine", "A\r\nC\r\nB\r\n", "/-1", "C\r\nB\r\nA\r\n"},
        // Short lines compare as padded with nothing: shorter first.
        SortCase{"ShortLineFirst", "ABC\r\nA\r\n\r\nAB\r\n", "/2:2", "A\r\n\r\nAB\r\nABC\r\n"},
        // The default date sort: year, then month and day, then the line descending.
        SortCase{"DateSort",
                 std::string(23, 'a') + "01-02-95\r\n" + std::string(23, 'b') + "01-02-95\r\n" +
                     std::string(23, 'c') + "12-31-94\r\n",
                 "/30:2 /24:5 /-1",
                 std::string(23, 'c') + "12-31-94\r\n" + std::string(23, 'b') + "01-02-95\r\n" +
                     std::string(23, 'a') + "01-02-95\r\n"},
        SortCase{"KeysWrittenTogether", "A2\r\nB1\r\nA1\r\n", "/2:1/1:1", "A1\r\nB1\r\nA2\r\n"},
        // Line ends travel with their lines; a lone LF is kept as it is.
        SortCase{"LineEndsKept", "B\r\nA\n", "", "A\nB\r\n"},
        SortCase{"LastLineWithoutEnd", "B\r\nA", "", "A\r\nB\r\n"},
        SortCase{"CtrlZStaysLast", "B\r\nA\r\n\x1a", "", "A\r\nB\r\n\x1a"},
        SortCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<SortCase>& p) { return std::string(p.param.name); });

TEST(QsortLines, BadOptionLeavesDataUnchanged) {
  for (const char* options : {"/0", "/X", "/3:", "/3:0", "30", "/+5"}) {
    std::string data = "B\r\nA\r\n";
    std::string error;
    EXPECT_EQ(qsort_lines(data, options, &error), 1) << options;
    EXPECT_EQ(data, "B\r\nA\r\n");
    EXPECT_NE(error.find("bad option"), std::string::npos);
  }
}

TEST(QsortCommand, SortsTheFileInPlaceAndLeavesNoTemporaryFile) {
  TempDirectory dir;
  dir.mkdir("bbs");
  dir.write("bbs/FIDX.WRK", "B2\r\nA9\r\nB1\r\n");
  HostFileSystem fs({{'D', dir.path()}});
  EXPECT_EQ(qsort_command(fs, {"D:\\BBS\\FIDX.WRK", "/2:1"}, ""), 0);
  EXPECT_EQ(dir.read("bbs/FIDX.WRK"), "B1\r\nB2\r\nA9\r\n");
  // A relative name is taken in the command's current directory.
  EXPECT_EQ(qsort_command(fs, {"fidx.wrk"}, "D:\\BBS\\"), 0);
  EXPECT_EQ(dir.read("bbs/FIDX.WRK"), "A9\r\nB1\r\nB2\r\n");
  EXPECT_FALSE(dir.exists("bbs/FIDX.$QS"));
}

TEST(QsortCommand, FailuresLeaveTheFileAsItWas) {
  TempDirectory dir;
  dir.write("LIST", "B\r\nA\r\n");
  HostFileSystem fs({{'D', dir.path()}});
  EXPECT_EQ(qsort_command(fs, {}, ""), kGeneralFailure);
  EXPECT_EQ(qsort_command(fs, {"D:\\MISSING"}, ""), kFileNotFound);
  EXPECT_EQ(qsort_command(fs, {"D:\\LIST", "/Q"}, ""), kGeneralFailure);
  EXPECT_EQ(dir.read("LIST"), "B\r\nA\r\n");
}

}  // namespace
}  // namespace kobrix
