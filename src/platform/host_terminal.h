// The terminal on standard output (or any descriptor). What it is, is decided
// once when it is made: interactive when the descriptor is a terminal;
// colours when interactive, NO_COLOR is unset or empty and TERM is not "dumb".
// Text is buffered until flush(), a large buffer, or destruction. Making one
// ignores SIGPIPE, so that a reader that went away cannot end the run; write
// failures are dropped.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace kobrix {

class HostTerminal : public Terminal {
 public:
  explicit HostTerminal(int fd = 1);
  ~HostTerminal() override;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  bool interactive() override { return interactive_; }
  bool colour() override { return colour_; }
  void write(std::string_view text) override;
  void flush() override;

 private:
  int fd_;
  bool interactive_;
  bool colour_;
  std::string buffer_;
};

}  // namespace kobrix
