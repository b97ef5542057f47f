// A board in memory for the index tests: fake platform, a Run over it, and
// helpers that run the index phases and read the results.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/qsort.h"
#include "core/run.h"
#include "ffs/ffs_phases.h"
#include "testing/fake_clock.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/fake_keyboard.h"
#include "testing/fake_terminal.h"

namespace kobrix {

inline BuiltinRegistry qsort_only() {
  BuiltinRegistry registry;
  register_qsort(registry);
  return registry;
}

struct IndexBoard {
  explicit IndexBoard(DateTime today = {1994, 5, 3, 10, 0, 0}) : clock(today) {
    Settings& settings = run().configure();
    settings.NAMEFILE = "C:\\BBS\\FIDX.DEF";
    settings.LOCATIONFILE = "C:\\BBS\\LIDX.DEF";
    settings.TABFILE = "C:\\BBS\\FIDXT.DEF";
    settings.LOGFILE = "C:\\BBS\\KOBRIX.LOG";
    settings.LOGLEVEL = 3;
    run().log.set_file(settings.LOGFILE);
    fs.add_directory("C:\\BBS");
  }

  Run& run() { return *run_; }
  // A new run on the same board and settings (the next night).
  Run& next_run() {
    Settings settings = run_->settings;
    run_ = std::make_unique<Run>(Platform{fs, runner, clock, keyboard, terminal});
    run_->configure() = settings;
    run_->log.set_file(settings.LOGFILE);
    return *run_;
  }

  void add_spec(const std::string& spec) { run().configure().FILESPEC.push_back({spec, "", ""}); }

  // Phases 1 to 10 of a run, as the run sequence calls them.
  void run_index() {
    start_ffs_phase(run());
    open_index_files(run());
    scan_phase(run());
    sort_and_build_phase(run());
    tab_phase(run());
  }

  // The lines of a file without their CR LF.
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> result;
    std::string data = fs.contents(name);
    size_t pos = 0;
    while (pos < data.size()) {
      size_t end = data.find("\r\n", pos);
      if (end == std::string::npos) end = data.size();
      result.push_back(data.substr(pos, end - pos));
      pos = end + 2;
    }
    return result;
  }
  std::vector<std::string> log_messages() {
    std::vector<std::string> result;
    for (const std::string& line : lines(run().settings.LOGFILE)) {
      result.push_back(line.size() > 17 ? line.substr(0, 2) + line.substr(17) : line);
    }
    return result;
  }
  std::vector<std::string> screen() {
    run().console.finish();
    return run().console.history();
  }

  FakeFileSystem fs;
  BuiltinRegistry builtins = qsort_only();
  FakeCommandRunner runner{fs, &builtins};
  FakeClock clock;
  FakeKeyboard keyboard;
  FakeTerminal terminal;

 private:
  std::unique_ptr<Run> run_ =
      std::make_unique<Run>(Platform{fs, runner, clock, keyboard, terminal});
};

}  // namespace kobrix
