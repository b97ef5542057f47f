// Test support: a run on fakes (an in-memory drive C, a screen in plain mode,
// a clock set by the test, keys queued for the keyboard, a runner that only
// records), and helpers to read what the run left behind.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"
#include "run/run.h"

namespace kobrix {

class TestTerminal : public Terminal {
 public:
  bool interactive() override { return false; }
  bool colour() override { return false; }
  void write(std::string_view text) override { output += text; }
  void flush() override {}
  std::string output;
};

class TestClock : public Clock {
 public:
  DateTime now() override { return time; }
  void pause(int) override {}
  DateTime time{2026, 6, 15, 22, 14, 3};
};

// Hands out the queued keys, one per read; -1 when the queue is empty (a
// queued -1 stands for a poll that finds no key).
class TestKeyboard : public Keyboard {
 public:
  int read_key() override {
    ++reads;
    if (keys.empty()) return -1;
    int key = keys.front();
    keys.pop_front();
    return key;
  }
  std::deque<int> keys;
  int reads = 0;
};

class TestRunner : public CommandRunner {
 public:
  void run(std::string_view command_line, const CommandOptions& options) override {
    commands.emplace_back(command_line);
    last_options = options;
  }
  std::vector<std::string> commands;
  CommandOptions last_options;
};

struct TestPlatform {
  FakeFileSystem fs;
  TestRunner runner;
  TestClock clock;
  TestKeyboard keyboard;
  TestTerminal terminal;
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
