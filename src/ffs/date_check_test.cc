#include "ffs/date_check.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kobrix {
namespace {

TEST(SerialDayNumberTest, ConsecutiveDaysDifferByOneOverTheDateAddedRange) {
  using namespace std::chrono;
  const sys_days first = year{1948} / January / 1;
  const sys_days last = year{2203} / December / 31;
  float previous = serial_day_number(1948, 1, 1);
  EXPECT_EQ(previous, 2432554.0f);
  for (sys_days d = first + days{1}; d <= last; d += days{1}) {
    const year_month_day date{d};
    const float n = serial_day_number(static_cast<float>(static_cast<int>(date.year())),
                                      static_cast<float>(static_cast<unsigned>(date.month())),
                                      static_cast<float>(static_cast<unsigned>(date.day())));
    ASSERT_EQ(n - previous, 1.0f) << static_cast<int>(date.year()) << "-"
                                  << static_cast<unsigned>(date.month()) << "-"
                                  << static_cast<unsigned>(date.day());
    previous = n;
  }
}

TEST(DaysLeftTextTest, LeadingBlankOrMinus) {
  struct Case {
    float days;
    const char* text;
  } cases[] = {{5, " 5"}, {0, " 0"}, {-12, "-12"}, {2.5f, " 2.5"}, {-0.5f, "-.5"}};
  for (const Case& c : cases) EXPECT_EQ(days_left_text(c.days), c.text) << c.days;
}

}  // namespace
}  // namespace kobrix
