/*
 * Checks that time_text pads every field to two digits and that HostClock gives a plausible date.
 * It also checks that pause(250) lasts at least 10 ms, while pause(0) and pause(-5) return without
 * blocking the test.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/host_clock.h"

namespace kobrix {
namespace {

TEST(ClockTest, TimeTextHasFixedWidths) {
  EXPECT_EQ(time_text(DateTime{1996, 7, 4, 9, 5, 3}), "09:05:03");
  EXPECT_EQ(time_text(DateTime{2026, 12, 31, 23, 59, 59}), "23:59:59");
}

TEST(ClockTest, HostClockGivesAPlausibleTimeAndPauses) {
  HostClock clock;
  DateTime t = clock.now();
  EXPECT_GE(t.year, 2000);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  auto start = std::chrono::steady_clock::now();
  clock.pause(250);  // about 10 ms
  clock.pause(0);
  clock.pause(-5);
  // The bound is only a minimum, so a busy host that sleeps longer still passes.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

}  // namespace
}  // namespace kobrix
