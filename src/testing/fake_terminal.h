// A terminal for tests: collects what is written.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace kobrix {

// Keeps everything written since construction; nothing clears `output` or `errors`.
class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(bool interactive = false, bool colour = false)
      : is_interactive(interactive), has_colour(colour) {}

  bool interactive() override { return is_interactive; }
  bool colour() override { return has_colour; }
  void write(std::string_view text) override { output.append(text); }
  void flush() override { ++flushes; }
  // Each call ends its line with a newline: "a" then "b" give "a\nb\n".
  void write_error_line(std::string_view text) override {
    errors.append(text);
    errors += '\n';
  }

  bool is_interactive;
  bool has_colour;
  std::string output;
  std::string errors;  // the error stream
  int flushes = 0;
};

}  // namespace kobrix
