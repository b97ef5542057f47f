// Test support: a run on fakes (an in-memory drive C, a screen in plain
// mode, a clock at 15 June 22:14:03, keys queued for the keyboard, a runner
// without built-ins that records the command lines), and helpers to read
// what the run left behind.
#pragma once

#include <string>
#include <vector>

#include "core/run.h"
#include "testing/fake_clock.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/fake_keyboard.h"
#include "testing/fake_terminal.h"

namespace kobrix {

struct TestPlatform {
  FakeFileSystem fs;
  BuiltinRegistry builtins;  // empty unless a test registers commands
  FakeCommandRunner runner{fs, &builtins};
  FakeClock clock{DateTime{2026, 6, 15, 22, 14, 3}};
  FakeKeyboard keyboard;
  FakeTerminal terminal;
  Platform platform() { return Platform{fs, runner, clock, keyboard, terminal}; }
};

// The lines of a CR LF text file.
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines of the plain screen output.
inline std::vector<std::string> screen_lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace kobrix
