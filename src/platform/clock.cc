/*
 * Formats a DateTime as zero-padded "HH:MM:SS" through snprintf.
 */
#include "platform/clock.h"

#include <cstdio>

namespace kobrix {

std::string time_text(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace kobrix
