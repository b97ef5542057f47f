// What a stopped run puts back, as steps, and the run file that keeps them
// on disk while a run works, so that a run that could not finish its
// restore (the disk stayed full) or did not get to it (killed, a crash, the
// power gone) is put back by the next run before it changes anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

struct RestoreStep {
  enum class Kind {
    kDelete,   // a working file, or a board file the run created
    kRestore,  // copy the backup over the file, then delete the backup
    kScratch,  // remove a scratch directory of the run ("file", ending in "\")
  };
  Kind kind = Kind::kDelete;
  std::string file;
  std::string backup;  // kRestore only
  // kRestore: the size of the complete backup, as the run found it once the
  // copy was made; -1 when not known (nothing is put back from it then).
  int64_t backup_size = -1;
  bool operator==(const RestoreStep&) const = default;
};

// Whether `directory` ("C:\BBS\KB0A1B2C\") has the name of a scratch
// directory: "KB" and six letters or digits.
bool is_scratch_directory_name(std::string_view directory);

// The run file of a configuration file: beside it, with the extension
// ".RUN" (".RU$" for a configuration file named *.RUN).
std::string run_file_name(std::string_view config_name);

// The first line of every run file: a file of that name that does not begin
// with it is not kobrix's own.
inline constexpr std::string_view kRunFileHeader = "KOBRIX RUN";

// The run file's text: a first line "KOBRIX RUN", then one line per step,
// "D" TAB file, "R" TAB file TAB backup TAB size of the backup, or "S" TAB
// scratch directory, each ending in CR LF.
std::string run_file_text(const std::vector<RestoreStep>& steps);
// The steps of a run file's lines; lines of any other form are skipped.
std::vector<RestoreStep> parse_run_file(const std::vector<std::string>& lines);

}  // namespace kobrix
