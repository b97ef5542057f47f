// The terminal on standard output (or any descriptor). What it is, is decided
// once when it is made: interactive when the descriptor is a terminal;
// colours when interactive, NO_COLOR is unset or empty and TERM is not "dumb".
// Text is buffered until flush(), a large buffer, or destruction. Making one
// ignores SIGPIPE, so that a reader that went away cannot end the run; write
// failures are dropped. Error lines go out at once, headed "kobrix: ".
#pragma once

#include <string>

#include "platform/terminal.h"

namespace kobrix {

class HostTerminal : public Terminal {
 public:
  // `fd` is the screen, `error_fd` the error stream.
  explicit HostTerminal(int fd = 1, int error_fd = 2);
  ~HostTerminal() override;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  bool interactive() override { return interactive_; }
  bool colour() override { return colour_; }
  void write(std::string_view text) override;
  void flush() override;
  void write_error_line(std::string_view text) override;

 private:
  int fd_;
  int error_fd_;
  bool interactive_;
  bool colour_;
  std::string buffer_;
};

}  // namespace kobrix
