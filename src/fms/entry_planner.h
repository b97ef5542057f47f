// What the analysis does with one entry of an FMS file, planned from its
// main line alone: whether the entry qualifies, the file it names (found
// through the work index) and, for an archive, the command line that
// extracts the description file (FILEID). The analysis and the prefetch of
// the next FMS file's archives plan with the same planner, so that what the
// prefetch probes is what the analysis will ask for.
//
// Threads: a planner itself changes nothing (the work index it is handed
// may be built on its first use by the caller's callback); it runs on the thread that calls it (the
// analysis's, or the prefetch's reading thread, each with a planner of its own), and asks the file
// system only for the current drive and directory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "platform/file_system.h"

namespace kobrix {

class WorkIndex;

struct EntryPlan {
  std::string path;          // the file the entry names
  bool gif = false;          // a GIF picture given its dimensions, else an archive
  std::string command_line;  // an archive's: extracts FILEID; empty when none to run
};

class EntryPlanner {
 public:
  // Plans with the settings `s`, the file system `fs` (only to resolve a
  // relative path), the run's `locations` and `tab_record` and a
  // description column `description` wide; all must outlive the planner.
  EntryPlanner(const Settings& s, FileSystem& fs, const std::vector<std::string>& locations,
               const std::string& tab_record, size_t description);

  // The plan for the entry of main line `line`; nothing when it does not
  // qualify or no work record names it. `index` gives the work index, asked
  // for only when the entry qualifies; `poll` as for entry_path.
  std::optional<EntryPlan> plan(std::string_view line,
                                const std::function<const WorkIndex&()>& index,
                                const std::function<void()>& poll) const;

 private:
  const Settings& s_;
  FileSystem& fs_;
  const std::vector<std::string>& locations_;
  const std::string& tab_record_;
  const size_t description_;
};

// Whether the entry of a main line is analysed at all: it has a description
// column (of width `description`), not one a GIF entry's dimensions opened
// already, and an extension that may qualify (set in `extension`).
bool entry_qualifies(const Settings& s, size_t description, std::string_view line,
                     std::string& extension);

// The file an entry names: the work record the analysis name search finds
// (`poll` before every record it reads), as the directory of its location
// (`locations`) and its name; nothing when no record has the name.
std::optional<std::string> entry_path(const WorkIndex& index,
                                      const std::vector<std::string>& locations,
                                      std::string_view tab_record, std::string_view line,
                                      const std::function<void()>& poll);

// The command line that extracts the description file (FILEID) from the
// archive at `path` with the archiver its extension names; empty when there
// is none to run.
std::string extraction_command(const Settings& s, FileSystem& fs, const std::string& path,
                               const std::string& extension);

// `path` as an absolute DOS path ("C:\FILES\X.ZIP"): a relative path is
// taken from the current directory of its drive, as the file layer resolves
// it, so that a command run in another directory still finds the file.
std::string absolute_dos_path(FileSystem& fs, std::string_view path);

}  // namespace kobrix
