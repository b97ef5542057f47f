// The clock: local date and time, and the short pause the animations use.
#pragma once

#include <cstdint>
#include <string>

namespace kobrix {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual DateTime now() = 0;
  // Waits about n scan-line periods of a colour text screen (about 40
  // microseconds each): 100 is about 4 ms. n <= 0 returns at once.
  virtual void pause(int n) = 0;
  // Milliseconds from any start, never going back; the console paces its
  // redraws by it. The default stands still.
  virtual int64_t milliseconds() { return 0; }
};

// "HH:MM:SS".
std::string time_text(const DateTime& t);

}  // namespace kobrix
