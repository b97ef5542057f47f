// The C library's clock (time, localtime_r, nanosleep), so that faketime can
// fix it for end-to-end runs.
#pragma once

#include "platform/clock.h"

namespace kobrix {

class HostClock : public Clock {
 public:
  DateTime now() override;
  void pause(int n) override;
  int64_t milliseconds() override;  // CLOCK_MONOTONIC
};

}  // namespace kobrix
