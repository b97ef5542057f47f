// Runs command lines on the host: built-in commands inside the process,
// other programs found in PATH (the name as written, then in lower case) and
// started directly with posix_spawn, never through a shell. Argument words
// that contain "\" or begin with a drive letter and ":" are passed as their
// host paths; "< FILE", "> FILE" and ">> FILE" are opened as files (NUL is
// /dev/null). The runner waits for the program to end.
#pragma once

#include <atomic>
#include <string>

#include "platform/command_runner.h"

namespace kobrix {

class HostCommandRunner : public CommandRunner {
 public:
  HostCommandRunner(FileSystem& fs, BuiltinRegistry builtins);

  int run(std::string_view command_line, const CommandOptions& options) override;
  bool can_find(std::string_view program) override;
  bool runs_builtin(std::string_view program) const override {
    return builtins_.find(program) != nullptr;
  }

  // The exit status of the last command (a built-in's result, a program's
  // exit code, 128 + signal), or -1 when it could not be started. Commands
  // may run on several threads at once; this is then the status of the one
  // that finished last.
  int last_status() const { return last_status_; }

 private:
  std::string find_program(const std::string& program);
  std::string host_word(const std::string& word);

  FileSystem& fs_;
  BuiltinRegistry builtins_;
  std::atomic<int> last_status_{-1};
};

}  // namespace kobrix
