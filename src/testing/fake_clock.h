// A clock for tests: a settable time that does not move by itself, and
// pauses that return at once but are counted.
#pragma once

#include "platform/clock.h"

namespace kobrix {

class FakeClock : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(const DateTime& t) : time(t) {}

  DateTime now() override {
    ++reads;
    return time;
  }
  void pause(int n) override {
    ++pauses;
    if (n > 0) paused_units += n;
  }

  int64_t milliseconds() override { return ms; }

  DateTime time;
  int64_t ms = 0;  // what milliseconds() reads
  int reads = 0;
  int pauses = 0;
  long paused_units = 0;  // sum of the n given to pause()
};

}  // namespace kobrix
