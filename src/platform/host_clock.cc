/*
 * Reads the C library's clock: local calendar time from time and localtime_r, sleeps of 40
 * microseconds per unit that resume after a signal, and a monotonic count in milliseconds.
 */
#include "platform/host_clock.h"

#include <cerrno>
#include <ctime>

namespace kobrix {

DateTime HostClock::now() {
  time_t seconds = ::time(nullptr);
  struct tm tm {};
  ::localtime_r(&seconds, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void HostClock::pause(int n) {
  if (n <= 0) return;
  // n = 25000 gives 1000000 microseconds, which is one second and zero nanoseconds.
  long micros = 40L * n;
  struct timespec wait = {micros / 1000000, (micros % 1000000) * 1000};
  struct timespec rest {};
  while (::nanosleep(&wait, &rest) != 0 && errno == EINTR) wait = rest;
}

int64_t HostClock::milliseconds() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace kobrix
