// A command runner for tests: records every command line with its options,
// runs the built-ins of the registry it was given (on the file system it was
// given), and hands other commands to `action` when that is set, so a test
// can play the program's part.
//
// Commands may be run from several threads at once, as the analysis does:
// the record and the calls of `action` are one at a time, built-ins run side
// by side. Read the record once the threads that run commands have ended.
// `action` is called with the runner's lock held: it must not run a command
// through the same runner.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace kobrix {

class FakeCommandRunner : public CommandRunner {
 public:
  explicit FakeCommandRunner(FileSystem& fs, const BuiltinRegistry* builtins = nullptr)
      : fs_(fs), builtins_(builtins) {}

  // A built-in's result; 2 (not found) for a program named in `missing`; 0
  // for any other program.
  int run(std::string_view command_line, const CommandOptions& given) override {
    CommandLine command = parse_command_line(command_line);
    if (!can_find(command.program)) {
      std::lock_guard guard(mutex_);
      lines.emplace_back(command_line);
      options.push_back(given);
      return kFileNotFound;
    }
    const BuiltinCommand* builtin =
        builtins_ != nullptr ? builtins_->find(command.program) : nullptr;
    {
      std::lock_guard guard(mutex_);
      lines.emplace_back(command_line);
      options.push_back(given);
      if (builtin == nullptr) {
        if (action) action(command, given);
        return 0;
      }
    }
    return (*builtin)(fs_, command.arguments, given.current_directory);
  }

  bool runs_builtin(std::string_view program) const override {
    return builtins_ != nullptr && builtins_->find(program) != nullptr;
  }

  bool can_find(std::string_view program) override {
    return !program.empty() && missing.count(std::string(program)) == 0;
  }

  std::set<std::string> missing;  // program words, as written
  std::vector<std::string> lines;
  std::vector<CommandOptions> options;
  std::function<void(const CommandLine&, const CommandOptions&)> action;

 private:
  FileSystem& fs_;
  const BuiltinRegistry* builtins_;
  std::mutex mutex_;
};

}  // namespace kobrix
