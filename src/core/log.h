// The run log: one line per event, appended, the file opened and closed for
// every line: "P MM-DD HH:MM:SS message", or an empty line for an empty message.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace kobrix {

// One log line with its CR LF, stamped with `now`.
std::string log_line(std::string_view prefix, std::string_view message, const DateTime& now);

class Log {
 public:
  Log(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock) {}
  void set_file(std::string name) { file_ = std::move(name); }
  const std::string& file() const { return file_; }
  // Appends one line; does nothing when no log file is set. A line that
  // cannot be written is skipped.
  void write(std::string_view prefix, std::string_view message);

 private:
  FileSystem& fs_;
  Clock& clock_;
  std::string file_;
};

}  // namespace kobrix
