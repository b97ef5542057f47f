/*
 * Formats each event as an optional prefix, a month-day time stamp and the message ending in CR
 * LF, and appends it by opening the file, writing at its end and closing it.
 */
#include "core/log.h"

#include <cstdio>
#include <memory>

namespace kobrix {

std::string log_line(std::string_view prefix, std::string_view message, const DateTime& now) {
  if (message.empty()) return "\r\n";
  char stamp[32];
  // Each field is taken modulo 100 so non-negative values print in two digits.
  std::snprintf(stamp, sizeof stamp, "%02d-%02d %02d:%02d:%02d ", now.month % 100, now.day % 100,
                now.hour % 100, now.minute % 100, now.second % 100);
  std::string line;
  if (!prefix.empty()) {
    line += prefix;
    line += ' ';
  }
  line += stamp;
  line += message;
  line += "\r\n";
  return line;
}

void Log::write(std::string_view prefix, std::string_view message) {
  if (file_.empty()) return;
  std::unique_ptr<File> file;
  if (fs_.open(file_, OpenMode::kAppend, file) != kOk) return;
  std::string line = log_line(prefix, message, clock_.now());
  file->write_at(file->size(), line.data(), line.size());
  file->close();
}

}  // namespace kobrix
