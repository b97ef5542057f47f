// Dates of FMS entries: the day numbers that entry dates are compared by,
// and the date texts of the 11-character date field (" MM-DD-YY  ").
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kobrix {

// (year - 80) * 372 + month * 31 + day, with the two-digit year read as a
// number (00-79 give negative values).
int day_number(int two_digit_year, int month, int day);

// The day number of a date text: leading blanks removed, month from
// characters 1-2, day 4-5, year 7-8, whatever the separators are; a part
// that is not a number counts as 0.
int day_number(std::string_view date_text);

// Today's day number.
int day_number(const DateTime& today);

// The date field for today: a blank, MM, separator, DD, separator, YY, two
// blanks. The separator is the first character of DATESEPARATOR, "-" when it
// is empty.
std::string today_date_field(const DateTime& today, std::string_view separator);

// The date field for a file: a blank, its "MM/DD/YY" date with every "/"
// replaced by the separator (nothing replaced when it is empty), two blanks;
// cut or padded to 11 characters.
std::string file_date_field(std::string_view work_date, std::string_view separator);

}  // namespace kobrix
