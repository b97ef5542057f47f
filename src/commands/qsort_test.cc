/*
 * Tests qsort_lines against a reference sort and against fixed cases, and tests qsort_command on
 * host files. The order test builds 400 pseudo-random lines and sorts them with a plain stable
 * sort that compares each key byte by byte. For ten option strings, qsort_lines must produce the
 * same bytes, and must then leave its own output unchanged. The parameterised cases each pin down
 * one behaviour, from unsigned byte order to line ends and a trailing Ctrl-Z. The remaining tests
 * check that bad options and failing commands leave the data and the file as they were.
 */
#include "commands/qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

struct SortCase {
  const char* name;
  std::string input;
  const char* options;
  std::string expected;
};

// gtest prints a parameter through PrintTo, so a failing case shows its name instead of its input
// bytes.
void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class QsortLinesTest : public testing::TestWithParam<SortCase> {};

// Random lines sorted as the keys say, checked against a plain stable sort
// that compares the keys byte by byte: lines that share long beginnings, end
// inside a key, hold bytes 0 and 255, and tie on every key.
TEST(QsortLinesOrderTest, AgreesWithAByteByByteStableSort) {
  // Keys as the option strings should mean them, written out by hand apart from qsort's parser.
  // start is 0-based, so "/30:2" is {29, 2}.
  struct Key {
    size_t start, width;
    bool descending;
    bool year = false;
  };
  // A key starting at or past the line end is empty. substr clips one that runs past the end, so a
  // short line gives a shorter key.
  auto key_of = [](std::string_view line, const Key& k) {
    return k.start >= line.size() ? std::string_view() : line.substr(k.start, k.width);
  };
  // Compares unsigned bytes, then puts the shorter first when one is the start of the other: "A"
  // before "AB", and "\xff" after "z".
  auto bytes = [](std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i])
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  };
  // A year key: two digits are 1980-2079; anything else first, as text.
  auto year_of = [](std::string_view t) {
    bool digits = t.size() == 2 && isdigit(static_cast<unsigned char>(t[0])) &&
                  isdigit(static_cast<unsigned char>(t[1]));
    int yy = digits ? (t[0] - '0') * 10 + (t[1] - '0') : -1;
    // Gives -1 for anything but two digits; "26" gives 2026 and "80" gives 1980.
    return yy < 0 ? -1 : yy < 80 ? 2000 + yy : 1900 + yy;
  };
  auto compare = [&](std::string_view a, std::string_view b, const Key& k) {
    // When neither side is a year, both compare as text. Otherwise a non-year's -1 puts it before
    // every year: "  " against "95" is -1 against 1995.
    if (!k.year || (year_of(a) < 0 && year_of(b) < 0)) return bytes(a, b);
    return year_of(a) == year_of(b) ? 0 : year_of(a) < year_of(b) ? -1 : 1;
  };
  // A width of npos takes the key to the end of the line.
  const size_t all = std::string::npos;
  // Each option string paired with the keys it must mean. "/1:9/10:3" covers keys written
  // together; the "Y" sets mix year keys with plain and descending ones.
  const std::pair<const char*, std::vector<Key>> option_sets[] = {
      {"", {{0, all, false}}},
      {"/-1", {{0, all, true}}},
      {"/30:2 /24:5 /-1", {{29, 2, false}, {23, 5, false}, {0, all, true}}},
      {"/3:2 /1:4", {{2, 2, false}, {0, 4, false}}},
      {"/-2:3 /1", {{1, 3, true}, {0, all, false}}},
      {"/5 /1:2", {{4, all, false}, {0, 2, false}}},
      {"/1:9/10:3", {{0, 9, false}, {9, 3, false}}},
      {"/30:Y /24:5 /-1", {{29, 2, false, true}, {23, 5, false}, {0, all, true}}},
      {"/-4:y /1:3", {{3, 2, true, true}, {0, 3, false}}},
      {"/2:3 /5:Y /1", {{1, 3, false}, {4, 2, false, true}, {0, all, false}}},
  };
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so the lines are the same on every run. Each call
  // returns 15 bits, 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  // Blanks, a few digits for the year keys, and the extreme bytes 0 and 255. With only nine
  // symbols, keys tie often.
  const char alphabet[] = {'A', 'B', ' ', '0', '\0', '\xff', '9', '8', '2'};
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    // Every third line starts with the same 25 bytes. Their first eight bytes tie, so their order
    // must come from the full key comparison.
    std::string line = i % 3 == 0 ? "SAME-BEGINNING-OF-A-LINE-" : "";
    // Adds 0 to 35 bytes, so some lines are empty or end inside a key.
    for (size_t n = next() % 36; n > 0; --n) line += alphabet[next() % sizeof alphabet];
    lines.push_back(line);
  }
  std::string data;
  // Every line ends in CR LF, and qsort_lines keeps each line's own end, so the expected text is
  // the sorted lines joined with CR LF.
  for (const std::string& l : lines) data += l + "\r\n";
  for (const auto& [options, key_list] : option_sets) {
    const std::vector<Key>& keys = key_list;  // clang 14 lambdas cannot capture a binding
    std::vector<std::string> expected = lines;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) {
                       for (const Key& k : keys) {
                         int c = compare(key_of(a, k), key_of(b, k), k);
                         // A descending key reverses only its own comparison; a tie falls through
                         // to the next key, and a tie on all keys keeps input order.
                         if (c != 0) return k.descending ? c > 0 : c < 0;
                       }
                       return false;
                     });
    std::string want;
    for (const std::string& l : expected) want += l + "\r\n";
    std::string got = data;
    ASSERT_EQ(qsort_lines(got, options, nullptr), 0) << options;
    EXPECT_EQ(got, want) << options;
    // Sorted input stays as it is.
    std::string again = got;
    // Sorting already sorted input must change nothing. Here is_sorted_until covers every line and
    // nothing is left to merge.
    ASSERT_EQ(qsort_lines(again, options, nullptr), 0);
    EXPECT_EQ(again, want) << options;
  }
}

TEST_P(QsortLinesTest, SortsAsTheOptionsSay) {
  const SortCase& c = GetParam();
  std::string data = c.input;
  std::string error;
  ASSERT_EQ(qsort_lines(data, c.options, &error), 0) << error;
  EXPECT_EQ(data, c.expected);
}

// Each case's name is also its gtest name, through the final lambda. In "ShortLineFirst" the key
// /2:2 is empty for both "A" and "", so they come first in input order, then "B" and "BC".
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
        // A year key: 80-99 are 1980-1999, 00-79 2000-2079, a blank date first.
        SortCase{"CenturyWindow", "a 26\r\nb 80\r\nc   \r\nd 00\r\ne 99\r\nf 79\r\ng\r\n", "/3:Y",
                 "g\r\nc   \r\nb 80\r\ne 99\r\nd 00\r\na 26\r\nf 79\r\n"},
        SortCase{"CenturyWindowDescending", "a 26\r\nb 80\r\nc   \r\nd 00\r\n", "/-3:Y",
                 "a 26\r\nd 00\r\nb 80\r\nc   \r\n"},
        // The default date sort: an upload of 2026 is the newest.
        SortCase{"DefaultDateSortPutsThisCenturyLast",
                 std::string(23, 'a') + "06-15-26\r\n" + std::string(23, 'b') + "01-02-95\r\n" +
                     std::string(23, 'c') + "12-31-99\r\n",
                 "/30:Y /24:5 /-1",
                 std::string(23, 'b') + "01-02-95\r\n" + std::string(23, 'c') + "12-31-99\r\n" +
                     std::string(23, 'a') + "06-15-26\r\n"},
        SortCase{"KeysWrittenTogether", "A2\r\nB1\r\nA1\r\n", "/2:1/1:1", "A1\r\nB1\r\nA2\r\n"},
        // Line ends travel with their lines; a lone LF is kept as it is.
        SortCase{"LineEndsKept", "B\r\nA\n", "", "A\nB\r\n"},
        SortCase{"LastLineWithoutEnd", "B\r\nA", "", "A\r\nB\r\n"},
        SortCase{"CtrlZStaysLast", "B\r\nA\r\n\x1a", "", "A\r\nB\r\n\x1a"},
        SortCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<SortCase>& p) { return std::string(p.param.name); });

TEST(QsortLines, BadOptionLeavesDataUnchanged) {
  // Each string fails one check: column 0, a non-number, an empty or zero width, no leading slash,
  // a "+" sign, an unknown width letter, "YY", and "Y" in place of a column.
  for (const char* options : {"/0", "/X", "/3:", "/3:0", "30", "/+5", "/3:Z", "/3:YY", "/Y"}) {
    std::string data = "B\r\nA\r\n";
    std::string error;
    EXPECT_EQ(qsort_lines(data, options, &error), 1) << options;
    EXPECT_EQ(data, "B\r\nA\r\n");
    // The error text must name the bad option.
    EXPECT_NE(error.find("bad option"), std::string::npos);
  }
}

TEST(QsortCommand, SortsTheFileInPlaceAndLeavesNoTemporaryFile) {
  TempDirectory dir;
  dir.mkdir("bbs");
  dir.write("bbs/FIDX.WRK", "B2\r\nA9\r\nB1\r\n");
  HostFileSystem fs({{'D', dir.path()}});
  // /2:1 sorts by the second column alone: keys 2, 9, 1 give B1, B2, A9.
  EXPECT_EQ(qsort_command(fs, {"D:\\BBS\\FIDX.WRK", "/2:1"}, ""), 0);
  EXPECT_EQ(dir.read("bbs/FIDX.WRK"), "B1\r\nB2\r\nA9\r\n");
  // A relative name is taken in the command's current directory.
  EXPECT_EQ(qsort_command(fs, {"fidx.wrk"}, "D:\\BBS\\"), 0);
  EXPECT_EQ(dir.read("bbs/FIDX.WRK"), "A9\r\nB1\r\nB2\r\n");
  // The sorted copy written under the "$QS" extension is gone after the rename.
  EXPECT_FALSE(dir.exists("bbs/FIDX.$QS"));
}

TEST(QsortCommand, FailuresLeaveTheFileAsItWas) {
  TempDirectory dir;
  dir.write("LIST", "B\r\nA\r\n");
  HostFileSystem fs({{'D', dir.path()}});
  // No arguments give kGeneralFailure, a missing file gives the read's own code, and a bad option
  // gives kGeneralFailure before anything is written.
  EXPECT_EQ(qsort_command(fs, {}, ""), kGeneralFailure);
  EXPECT_EQ(qsort_command(fs, {"D:\\MISSING"}, ""), kFileNotFound);
  EXPECT_EQ(qsort_command(fs, {"D:\\LIST", "/Q"}, ""), kGeneralFailure);
  // After all three failures the file still holds its original bytes.
  EXPECT_EQ(dir.read("LIST"), "B\r\nA\r\n");
}

}  // namespace
}  // namespace kobrix
