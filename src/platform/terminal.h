// The output device behind the console: a terminal that understands ANSI
// sequences, or a plain stream (a pipe, a file, cron's mail).
#pragma once

#include <string_view>

namespace kobrix {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // True when standard output is a terminal: the console then renders the
  // screen with cursor moves; otherwise it writes finished lines only.
  virtual bool interactive() = 0;
  // True when colours may be used (interactive, NO_COLOR unset, TERM not dumb).
  virtual bool colour() = 0;
  // Writes UTF-8 text (with escape sequences in interactive mode).
  virtual void write(std::string_view text) = 0;
  virtual void flush() = 0;
  // Writes one line of plain text to the error stream (standard error), for
  // the messages a caller that reads only that stream must get.
  virtual void write_error_line(std::string_view text) = 0;
};

}  // namespace kobrix
