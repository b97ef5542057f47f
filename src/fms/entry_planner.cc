/*
 * Turns one main line into a plan in three steps, each run only when the one before gave
 * something: entry_qualifies looks at the line alone, entry_path finds the file through the work
 * index, and extraction_command builds the archiver's line. The archive is first made an absolute
 * DOS path, so the command can run in any directory. Because the line checks come first, the work
 * index is reached only for entries that can still get a plan.
 */
#include "fms/entry_planner.h"

#include <algorithm>
#include <utility>

#include "ffs/ffs_records.h"
#include "fms/fms_format.h"
#include "fms/further_archives.h"
#include "fms/name_search.h"
#include "fms/work_index.h"
#include "platform/text.h"

namespace kobrix {
namespace {

// The extensions handled without a further archiver, searched as one string: "ZIP" is found at
// offset 3, "TXT" nowhere.
constexpr std::string_view kQualifyingExtensions = "GIFZIPARCPAK";

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// A word the command line keeps as one word that redirects nothing.
bool plain_word(std::string_view word) {
  // The archive and the member go unquoted into the command line, so a blank would split the word
  // and a '<' or '>' would add a redirection.
  return !word.empty() && word.find_first_of(" <>") == std::string_view::npos;
}

}  // namespace

EntryPlanner::EntryPlanner(const Settings& s, FileSystem& fs,
                           const std::vector<std::string>& locations, const std::string& tab_record,
                           size_t description)
    : s_(s), fs_(fs), locations_(locations), tab_record_(tab_record), description_(description) {}

std::optional<EntryPlan> EntryPlanner::plan(std::string_view line,
                                            const std::function<const WorkIndex&()>& index,
                                            const std::function<void()>& poll) const {
  std::string extension;
  // Qualifying comes first so that the index callback, which may build the work index, is called
  // only for entries that can have a plan.
  if (!entry_qualifies(s_, description_, line, extension)) return std::nullopt;
  std::optional<std::string> path = entry_path(index(), locations_, tab_record_, line, poll);
  if (!path) return std::nullopt;
  EntryPlan plan;
  plan.path = std::move(*path);
  // A GIF counts as a picture only when GIF is set; otherwise it goes on to the command lookup
  // like an archive.
  plan.gif = extension == "GIF" && s_.GIF;
  if (!plan.gif) plan.command_line = extraction_command(s_, fs_, plan.path, extension);
  return plan;
}

std::string absolute_dos_path(FileSystem& fs, std::string_view path) {
  auto current_of = [&](char drive) {
    std::string dir;
    // Only the current drive has a known directory; any other drive letter resolves to its root.
    if (upper(std::string(1, drive)) == std::string(1, fs.current_drive())) {
      dir = fs.current_directory();
    }
    return std::string(1, drive) + ":\\" + (dir.empty() ? "" : dir + "\\");
  };
  // With current drive C and current directory "FILES": "C:\X.ZIP" stays as it is, "C:X.ZIP" and
  // "X.ZIP" become "C:\FILES\X.ZIP", "\X.ZIP" becomes "C:\X.ZIP", and "D:X.ZIP" becomes
  // "D:\X.ZIP".
  if (path.size() >= 2 && path[1] == ':') {
    if (path.size() >= 3 && is_separator(path[2])) return std::string(path);
    return current_of(path[0]) + std::string(path.substr(2));
  }
  if (!path.empty() && is_separator(path[0])) {
    return std::string(1, fs.current_drive()) + ":" + std::string(path);
  }
  return current_of(fs.current_drive()) + std::string(path);
}

bool entry_qualifies(const Settings& s, size_t description, std::string_view line,
                     std::string& extension) {
  // A zero width never qualifies. `extension` is left untouched by this return and the next one.
  if (description == 0 || line.size() < kDescriptionColumn - 1 + description) return false;
  if (s.GIF && line[kDescriptionColumn - 1] == '(') return false;
  std::string name = trim(line.substr(0, std::min(kEntryNameWidth, line.size())));
  extension = split_path_copy(name, false).extension;
  return extension.empty() || kQualifyingExtensions.find(extension) != std::string_view::npos ||
         further_archive_command(s, extension) != nullptr;
}

std::optional<std::string> entry_path(const WorkIndex& index,
                                      const std::vector<std::string>& locations,
                                      std::string_view tab_record, std::string_view line,
                                      const std::function<void()>& poll) {
  uint32_t n = name_search(index.names(), line, NameSearch::kAnalysis, tab_record, poll);
  std::string_view record = index.record(n);
  if (n == 0 || record.empty()) return std::nullopt;
  uint32_t location = location_of(record);
  std::string_view directory;
  // Locations are numbered from 1, so 0, or a number past the end of the list, leaves the
  // directory empty.
  if (location >= 1 && location <= locations.size()) directory = trimmed(locations[location - 1]);
  // A file without a location (one whose directory the index cannot hold,
  // a missing file's placeholder) has no path: its bare name would name a
  // file in the current directory.
  if (directory.empty()) return std::nullopt;
  std::string_view name = record.substr(0, std::min(kNameWidth, record.size()));
  std::string path;
  path.reserve(directory.size() + name.size());
  // No separator is added, so a location must end in one, as "C:\FILES\" does, to give
  // "C:\FILES\WITH.ARC".
  path.append(directory).append(name);
  // Without blanks at its ends (a blank name leaves nothing).
  path.erase(path.find_last_not_of(' ') + 1);
  path.erase(0, path.find_first_not_of(' '));
  return path;
}

std::string extraction_command(const Settings& s, FileSystem& fs, const std::string& path,
                               const std::string& extension) {
  const std::string& member = s.FILEID;
  const std::string* command = nullptr;
  if (extension == "ZIP") {
    command = &s.ZIPCOMMAND;
  } else if (extension == "ARC") {
    command = &s.ARCCOMMAND;
  } else if (extension == "PAK") {
    command = &s.PAKCOMMAND;
  } else {
    // An extension other than ZIP, ARC or PAK gets its command from further_archive_command, which
    // may give none.
    command = further_archive_command(s, extension);
  }
  // An empty command would make the archive itself the program to run.
  if (command == nullptr || trim(*command).empty()) return {};
  std::string archive = absolute_dos_path(fs, path);
  if (!plain_word(archive) || !plain_word(member)) return {};
  // The line reads "<command> <archive>  <member> > nul". The command keeps its own trailing
  // blanks, so "LHA e " gives "LHA e  C:\FILES\A.LZH  FILE_ID.DIZ > nul"; the reserve counts the
  // three separating blanks.
  constexpr std::string_view kDiscarded = " > nul";
  std::string line;
  line.reserve(command->size() + archive.size() + member.size() + 3 + kDiscarded.size());
  line.append(*command).append(" ").append(archive).append("  ").append(member).append(kDiscarded);
  return line;
}

}  // namespace kobrix
