// What a stopped run puts back, as steps, and the run file that keeps them
// on disk while a run works, so that a run that could not finish its
// restore (the disk stayed full) or did not get to it (killed, a crash, the
// power gone) is put back by the next run before it changes anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

struct RestoreStep {
  enum class Kind {
    kDelete,   // a working file, or a board file the run created
    kRestore,  // copy the backup over the file, then delete the backup
  };
  Kind kind = Kind::kDelete;
  std::string file;
  std::string backup;  // kRestore only
  bool operator==(const RestoreStep&) const = default;
};

// The run file of a configuration file: beside it, with the extension
// ".RUN" (".RU$" for a configuration file named *.RUN).
std::string run_file_name(std::string_view config_name);

// The run file's text: a first line "KOBRIX RUN", then one line per step,
// "D" TAB file or "R" TAB file TAB backup, each ending in CR LF.
std::string run_file_text(const std::vector<RestoreStep>& steps);
// The steps of a run file's lines; lines of any other form are skipped.
std::vector<RestoreStep> parse_run_file(const std::vector<std::string>& lines);

}  // namespace kobrix
