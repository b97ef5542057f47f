/*
 * Turns date texts and clock dates into day numbers, so that entry dates can be compared, and
 * builds the 11-character date field for today or for a file's work date. The text reader
 * number_at reads a two-digit field directly. It hands any other field to text_to_number, clamps
 * the result to the 16-bit range and rounds half to even.
 */
#include "fms/fms_dates.h"

#include <cstdio>

#include "fms/fms_format.h"
#include "platform/text.h"

namespace kobrix {

namespace {
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A position past the end of the text reads as 0, so the missing parts of a short date count as 0;
// for example, "01-02" gets year 0.
int number_at(std::string_view text, size_t pos, size_t len) {
  if (pos >= text.size()) return 0;
  std::string_view field = text.substr(pos, len);
  // Two digits, as dates mostly have them, read as they stand.
  if (field.size() == 2 && is_digit(field[0]) && is_digit(field[1])) {
    return (field[0] - '0') * 10 + (field[1] - '0');
  }
  double v = text_to_number(field);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int>(round_half_even(v));
}
}  // namespace

int day_number(int two_digit_year, int month, int day) {
  // 372 = 12 * 31, so each month spans 31 numbers and each year 372, and a later date always gets
  // a larger number; 01-02-95 gives 15*372 + 31 + 2 = 5613.
  return (two_digit_year - 80) * 372 + month * 31 + day;
}

int day_number(std::string_view date_text) {
  size_t start = date_text.find_first_not_of(' ');
  // An empty or all-blank text gives day_number(0, 0, 0) = -80*372.
  if (start == std::string_view::npos) return day_number(0, 0, 0);
  std::string_view t = date_text.substr(start);
  // The positions are 0-based in the trimmed text: month at 0, day at 3, year at 6.
  return day_number(number_at(t, 6, 2), number_at(t, 0, 2), number_at(t, 3, 2));
}

int day_number(const DateTime& today) {
  return day_number(today.year % 100, today.month, today.day);
}

std::string today_date_field(const DateTime& today, std::string_view separator) {
  char sep = separator.empty() ? '-' : separator[0];
  char buf[32];
  // The % 100 keeps each part to two digits so that the text fits buf; the year 2001 gives "01".
  std::snprintf(buf, sizeof buf, " %02d%c%02d%c%02d", today.month % 100, sep, today.day % 100, sep,
                today.year % 100);
  return fit(buf, kDateField);
}

std::string file_date_field(std::string_view work_date, std::string_view separator) {
  std::string date = replace_character(work_date, "/", separator);
  return fit(" " + date + "  ", kDateField);
}

}  // namespace kobrix
