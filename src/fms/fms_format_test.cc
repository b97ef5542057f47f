/*
 * Table-driven checks of the FMS line helpers, the working-file records and the dates; each
 * failing case is reported with its own text. The cases cover line kinds, the header check,
 * widths, re-cutting, .SRT/.EXT records, number fields, day numbers and date fields.
 */
#include "fms/fms_format.h"

#include <gtest/gtest.h>

#include "ffs/ffs_records.h"
#include "fms/fms_dates.h"
#include "fms/fms_records.h"
#include "platform/text.h"

namespace kobrix {
namespace {

// "\FM" is a main line because a header needs all four characters; an empty line is also a main
// line.
TEST(FmsFormatTest, LineKinds) {
  struct Case {
    const char* line;
    LineKind kind;
  } cases[] = {{"\\FMS TOP", LineKind::kHeader},    {"\\FMSX", LineKind::kHeader},
               {" more text", LineKind::kExtended}, {"FILE.ZIP  1", LineKind::kMain},
               {"\\FM", LineKind::kMain},           {"", LineKind::kMain}};
  for (const auto& c : cases) EXPECT_EQ(line_kind(c.line), c.kind) << c.line;
}

TEST(FmsFormatTest, HeaderCheckDecidesTheLayout) {
  struct Case {
    const char* first_line;
    const char* configured;
    const char* expected;
  } cases[] = {
      {"\\FMS", "TOP", ""},                          // plain header: date layout
      {"\\FMS TOP NOSORT", "", "\\FMS TOP NOSORT"},  // header with TOP
      {"\\FMS NOSORT", "", "\\FMS NOSORT"},
      {"A.ZIP  1  01-01-95  The TOP file", "", "A.ZIP  1  01-01-95  The TOP file"},
      {"A.ZIP  1  01-01-95  plain", "OLD", "OLD"},  // decides nothing
      {"\\FMS TOPPING", "X", ""},                   // " TOP " needs its trailing blank
  };
  for (const auto& c : cases) {
    // Each case starts from a configured layout, so a case whose expected value equals its
    // configured one shows that the line decides nothing.
    std::string format = c.configured;
    apply_header_check(c.first_line, format);
    EXPECT_EQ(format, c.expected) << c.first_line;
  }
}

TEST(FmsFormatTest, WidthsAndNumbers) {
  Settings s;
  EXPECT_EQ(new_line_length(s), 82);
  // With default settings, 80 gives 44 and 82 is the new length; these imply FMSEXTRA + FMSCATLEN
  // = 3 and FMSDESCLEN = 46.
  EXPECT_EQ(widths_for_line_length(s, 80).description, 44u);
  s.FMSEXTRA = 5;
  s.FMSCATLEN = 2;
  // 90 - 33 - 5 - 2 = 50.
  EXPECT_EQ(widths_for_line_length(s, 90).description, 50u);
  EXPECT_EQ(widths_for_line_length(s, 20).description, 0u);  // too short a line
  // These expectations make kFmsNumberWidth 3 digits.
  EXPECT_EQ(zero_padded(1, kFmsNumberWidth), "001");         // the FMS-file number field
  EXPECT_EQ(zero_padded(42, kFmsNumberWidth), "042");
  EXPECT_EQ(zero_padded(255, kFmsNumberWidth), "255");
}

TEST(FmsFormatTest, RecutBetweenWidths) {
  const std::string front = "A.ZIP           12345  01-02-95  ";  // 33 columns
  ASSERT_EQ(front.size(), 33u);
  // The order is description, extra, category: d5 is a 41-character line and e2 is 43 characters.
  FmsWidths d5{5, 0, 3}, d8{8, 0, 3}, d3{3, 0, 3}, e2{5, 2, 3};
  struct Case {
    const char* name;
    std::string line;
    LineKind kind;
    FmsWidths from, to;
    std::string expected;
  } cases[] = {
      {"main wider", front + "abcdeCAT", LineKind::kMain, d5, d8, front + "abcde   CAT"},
      {"main narrower", front + "abcdeCAT", LineKind::kMain, d5, d3, front + "abcCAT"},
      {"main same", front + "abcdeCAT", LineKind::kMain, d5, d5, front + "abcdeCAT"},
      {"extended wider takes old columns", front + "abcde  .", LineKind::kExtended, d5, d8,
       front + "abcde  .  ."},
      {"extended narrower", front + "abcde  .", LineKind::kExtended, d5, d3, front + "abc  ."},
      {"header", "\\FMS TOP", LineKind::kHeader, d5, d8, fit("\\FMS TOP", 41) + "  ."},
      {"header with extra", "\\FMS", LineKind::kHeader, d5, e2, fit("\\FMS", 38) + " .  ."},
      {"extra kept", front + "abcdeXYCAT", LineKind::kMain, e2, FmsWidths{8, 2, 3},
       front + "abcde   XYCAT"},
      {"short line padded", "B.ZIP", LineKind::kMain, d5, d5, fit("B.ZIP", 41)},
  };
  // For "extended wider", the 8 new description columns take "abcde  ." and the category is read
  // from old column 39, giving "  .". For "header with extra", the line is padded to 33 + 5 and
  // then " ." and "  ." are appended.
  for (const auto& c : cases)
    EXPECT_EQ(recut_line(c.line, c.kind, c.from, c.to), c.expected) << c.name;
}

TEST(FmsFormatTest, RecordsOfTheWorkingFiles) {
  std::string line = "A.ZIP";
  // The count is 4 digits ("0002") and the pointer 6 digits ("000017").
  EXPECT_EQ(make_srt_record(line, 2, 17), "A.ZIP0002000017\r\n");
  EXPECT_EQ(make_ext_record(line, 0), "A.ZIP000000\r\n");
  // Only the lowest 6 digits of a longer number are kept.
  EXPECT_EQ(zero_padded(1234567, 6), "234567");
  SrtFields f = read_srt_record("A.ZIP0002000017\r\n", 5);
  EXPECT_EQ(f.line, "A.ZIP");
  EXPECT_EQ(f.count, 2u);
  EXPECT_EQ(f.pointer, 17u);
  // "xx02" is not all digits and so goes through text_to_number, which yields 0 here.
  EXPECT_EQ(read_srt_record("A.ZIPxx02000017\r\n", 5).count, 0u);  // not a number
}

// Digits read as they stand; anything else as BASIC's VAL reads it, rounded
// half to even and kept within 0 and 2^32 - 1.
TEST(FmsRecordsTest, FieldNumbers) {
  // "0004294967295" has 13 characters, so it skips the direct digit path and is clamped; "1E3"
  // reads only its leading 1.
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"007", 7},
      {"999", 999},
      {"000", 0},
      {"123456789", 123456789},
      {" 12", 12},
      {"12x", 12},
      {"1.5", 2},
      {"2.5", 2},
      {"-3", 0},
      {"1E3", 1},
      {"", 0},
      {"xyz", 0},
      {"4294967296", 4294967295u},
      {"0004294967295", 4294967295u},
  };
  for (const auto& c : cases) EXPECT_EQ(field_number(c.text), c.expected) << c.text;
}

// "12-31-80" is 0*372 + 12*31 + 31; in "01.02.9x" the year "9x" reads as 9.
TEST(FmsDatesTest, DayNumbers) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"01-02-95", 15 * 372 + 31 + 2},
      {" 01/02/95  ", 15 * 372 + 31 + 2},
      {"12-31-80", 12 * 31 + 31},
      {"01-01-00", -80 * 372 + 32},
      {"", -80 * 372},
      {"        ", -80 * 372},
      {"xx-yy-zz", -80 * 372},
      {"1 -2 -95", 15 * 372 + 31 + 2},  // digits with a blank read by VAL
      {"01.02.9x", 9 * 372 - 80 * 372 + 31 + 2},
  };
  for (const auto& c : cases) EXPECT_EQ(day_number(c.text), c.expected) << c.text;
  // The year 79 counts as -1 here: 12-31-79 is -372 + 372 + 31 = 31, while 01-01-80 is 32.
  EXPECT_LT(day_number("12-31-79"), day_number("01-01-80"));
  // Only 1995 % 100 = 95 enters the number.
  EXPECT_EQ(day_number(DateTime{1995, 1, 2}), day_number("01-02-95"));
}

TEST(FmsDatesTest, DateFields) {
  DateTime today{2001, 3, 4};
  EXPECT_EQ(today_date_field(today, "-"), " 03-04-01  ");
  EXPECT_EQ(today_date_field(today, "."), " 03.04.01  ");
  EXPECT_EQ(today_date_field(today, ""), " 03-04-01  ");
  EXPECT_EQ(file_date_field("12/25/94", "-"), " 12-25-94  ");
  EXPECT_EQ(file_date_field("12/25/94", ""), " 12/25/94  ");
  // An all-blank work date stays blank across all 11 characters.
  EXPECT_EQ(file_date_field("        ", "-"), std::string(11, ' '));
}

}  // namespace
}  // namespace kobrix
