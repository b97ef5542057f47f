/*
 * Unit tests for the text helpers in platform/text.h, each pinning one helper's results to literal
 * inputs. Table-driven tests loop over their cases and stream the input after each expectation, so
 * a failure names the case. The date test also checks a grid of numbers against snprintf, holding
 * format_entry_date to printf's zero padding and to the year width that the target's length
 * selects.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kobrix {
namespace {

// Only spaces are removed, from both ends; an all-blank text becomes empty.
TEST(TextTest, Trim) {
  EXPECT_EQ(trim("  A B  "), "A B");
  EXPECT_EQ(trim("AB"), "AB");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("\tA "), "\tA");  // a tab is not a blank
}

// Only a to z change; high bytes and punctuation pass through as they are.
TEST(TextTest, UpperTouchesAsciiLettersOnly) {
  EXPECT_EQ(upper("abz\x84{}"), "ABZ\x84{}");
}

// number_to_text puts a blank where the sign would go for zero and positive numbers, so 7 and -7
// both take two characters; digits adds no such blank.
TEST(TextTest, NumberToText) {
  EXPECT_EQ(number_to_text(0), " 0");
  EXPECT_EQ(number_to_text(7), " 7");
  EXPECT_EQ(number_to_text(-7), "-7");
  EXPECT_EQ(digits(7), "7");
  EXPECT_EQ(digits(-7), "-7");
}

// text_to_number reads a leading number and stops at the first character it can't use, giving 0
// when there is none. Blanks inside are skipped ("1 0" reads 10, "- 3" reads -3), a plus sign is
// accepted, and a second point ends the number ("1.2.3" reads 1.2).
TEST(TextTest, TextToNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{" 12ABC", 12}, {"ABC", 0}, {"1 0", 10},    {"2.5", 2.5},
               {"- 3", -3},    {"+4x", 4}, {"1.2.3", 1.2}, {"", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << c.text;
}

// Halves go to the even neighbour (2.5 to 2, 3.5 to 4), and values outside the int16 range clamp
// to its ends.
TEST(TextTest, WholeNumbersRoundHalfToEvenAndClamp) {
  EXPECT_EQ(text_to_int16("2.5"), 2);
  EXPECT_EQ(text_to_int16("3.5"), 4);
  EXPECT_EQ(text_to_int16("x"), 0);
  EXPECT_EQ(text_to_int16("99999"), 32767);
  EXPECT_EQ(text_to_int16("-99999"), -32768);
}

// With normalise, letters are upper-cased, the directory keeps its trailing backslash or drive
// colon, and the extension keeps its dot and is cut to three characters after it. Without it, the
// trailing separator and the dot are dropped, but a lone root backslash stays. A trailing
// backslash makes the last directory the base.
TEST(TextTest, SplitPath) {
  struct Case {
    const char* path;
    bool normalise;
    const char* directory;
    const char* base;
    const char* extension;
  } cases[] = {
      {"C:\\BBS\\FIDX.DEF", true, "C:\\BBS\\", "FIDX", ".DEF"},
      {"FIDX.DEF", true, "", "FIDX", ".DEF"},
      {"C:FIDX.DEF", true, "C:", "FIDX", ".DEF"},
      {"C:\\BBS\\README", true, "C:\\BBS\\", "README", ""},
      {"C:\\BBS\\FIDX.DEF", false, "C:\\BBS", "FIDX", "DEF"},
      {"FIDX.DEF", false, "", "FIDX", "DEF"},
      {"C:FIDX.DEF", false, "C", "FIDX", "DEF"},
      {"C:\\BBS\\README", false, "C:\\BBS", "README", ""},
      {"C:\\FIDX.DEF", true, "C:\\", "FIDX", ".DEF"},
      {"\\FIDX.DEF", false, "\\", "FIDX", "DEF"},
      {"C:\\BBS\\", true, "C:\\", "BBS", ""},
      {"", true, "", "", ""},
      {"c:\\bbs.dir\\fidx", true, "C:\\BBS.DIR\\", "FIDX", ""},
      {"C:\\X\\NAME.LONGEXT", true, "C:\\X\\", "NAME", ".LON"},
      {"C:\\X\\.PROFILE", true, "C:\\X\\", "", ".PRO"},
      {"C:\\X\\NAME.", true, "C:\\X\\", "NAME", ""},
  };
  for (const Case& c : cases) {
    PathParts p = split_path_copy(c.path, c.normalise);
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.base, c.base) << c.path;
    EXPECT_EQ(p.extension, c.extension) << c.path;
  }
}

// The caller's text is rewritten in place, upper-cased and with both trailing backslashes gone.
TEST(TextTest, SplitPathChangesTheCallersText) {
  std::string path = "c:\\bbs\\\\";
  split_path(path, true);
  EXPECT_EQ(path, "C:\\BBS");
}

// The target's length picks the form: 8 gives two-digit years, and 10 or more gives four digits in
// the first ten characters, leaving the rest untouched. A target shorter than 8 is left as it was.
// In the long form, a year of 100 or less is taken as 1900 plus it, so 94 gives 1994.
TEST(TextTest, FormatEntryDate) {
  std::string eight(8, ' ');
  format_entry_date(1, 3, 1995, eight);
  EXPECT_EQ(eight, "01/03/95");
  std::string ten(12, 'x');
  format_entry_date(12, 31, 94, ten);
  EXPECT_EQ(ten, "12/31/1994xx");
  std::string short_target = "1234567";
  format_entry_date(1, 3, 1995, short_target);
  EXPECT_EQ(short_target, "1234567");
  // Any numbers come out as printf's %02d and %04d would give them.
  const int values[][3] = {{0, 0, 0},     {7, 9, 100},  {10, 31, 101},  {123, 456, 12345},
                           {-1, 5, 2026}, {3, -12, -7}, {99, 99, 9999}, {1, 1, 1980}};
  for (const auto& v : values) {
    for (size_t width : {8, 10}) {
      std::string got(width, ' ');
      format_entry_date(v[0], v[1], v[2], got);
      char want[40];
      // Worked cases: year 100 in the long form becomes 2000, while 101 stays 101 and prints as
      // 0101.
      int year = width >= 10 && v[2] <= 100 ? v[2] + 1900 : v[2];
      std::snprintf(want, sizeof want, width >= 10 ? "%02d/%02d/%04d" : "%02d/%02d/%02d",
                    v[0] % 100, v[1] % 100, width >= 10 ? year % 10000 : year % 100);
      EXPECT_EQ(got, std::string(want, width)) << v[0] << " " << v[1] << " " << v[2];
    }
  }
}

// An empty search text or an empty replacement leaves the text unchanged.
TEST(TextTest, ReplaceCharacter) {
  EXPECT_EQ(replace_character("01-02-95", "-", "/"), "01/02/95");
  EXPECT_EQ(replace_character("01-02-95", "", "/"), "01-02-95");
  EXPECT_EQ(replace_character("01-02-95", "-", ""), "01-02-95");
}

// The span wraps past midnight: 23:59:50 to 00:00:10 is twenty seconds.
TEST(TextTest, ElapsedTime) {
  EXPECT_EQ(elapsed_time("10:59:59", "11:00:00"), "00:00:01");
  EXPECT_EQ(elapsed_time("00:00:00", "23:59:59"), "23:59:59");
  EXPECT_EQ(elapsed_time("23:59:50", "00:00:10"), "00:00:20");
}

// The result is always exactly the width, padded with blanks or cut.
TEST(TextTest, Fit) {
  EXPECT_EQ(fit("AB", 4), "AB  ");
  EXPECT_EQ(fit("ABCDEF", 4), "ABCD");
  EXPECT_EQ(fit("", 3), "   ");
  EXPECT_EQ(fit("ABC", 0), "");
}

}  // namespace
}  // namespace kobrix
