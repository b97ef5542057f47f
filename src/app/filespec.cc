/*
 * Parses each FILESPEC value into a spec with an optional offline path and days. It keeps the spec
 * only if its directory can be listed, DIRECTORYEXCLUDE does not name it and the list has room,
 * and with "/S" it adds the subdirectories right after it. handle_filespec runs once per
 * configuration line, so it sees only what earlier lines set. add_own_file_exclusions runs later
 * over the finished FILESPEC list and adds the program's own file names to FILENAMEEXCLUDE.
 */
#include "app/filespec.h"

#include <algorithm>

#include "app/config.h"
#include "ffs/ffs_phases.h"
#include "platform/text.h"

namespace kobrix {
namespace {

// Offline path and days from the words after the spec: the first word is the
// path, the rest the days. A path without days is dropped.
void take_offline_words(std::string_view rest, FileSpec& entry) {
  std::string path = trim(rest);
  // The first blank ends the path, and everything after it, trimmed, is the days: "D:\OLD  30"
  // gives the path "D:\OLD" and the days "30".
  size_t blank = path.find(' ');
  if (blank != std::string::npos) {
    entry.offline_days = trim(path.substr(blank));
    path.resize(blank);
  }
  if (entry.offline_days.empty()) path.clear();
  // Only a path that is kept gets the trailing backslash: "D:\OLD" becomes "D:\OLD\", and
  // "D:\OLD\" is left as it is.
  if (!path.empty() && path.back() != '\\') path += '\\';
  entry.offline_path = path;
}

void progress_on_scanning_line(Console& console) {
  // Blanks the rest of the line up to column 79, or writes nothing when the cursor is past 78,
  // then returns to column 10. Each step therefore draws in the same place, and eight FILESPEC
  // lines leave one character after "Scanning ".
  if (console.column() <= 78) console.write(std::string(79 - console.column(), ' '));
  console.set_column(10);
  console.progress_step();
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "NAME.EXT", or "NAME" without extension.
std::string file_name(std::string_view path) {
  // The extension keeps its dot: "C:\BBS\NAMES.IDX" gives "NAMES.IDX", and base_name gives
  // "NAMES".
  PathParts parts = split_path_copy(path, true);
  return parts.base + parts.extension;
}

std::string base_name(std::string_view path) {
  return split_path_copy(path, true).base;
}

}  // namespace

void handle_filespec(Run& run, std::string_view value) {
  // Stepped before any check, so lines that are dropped advance the indicator too.
  progress_on_scanning_line(run.console);
  Settings& s = run.configure();

  std::string v = trim(upper(value));
  FileSpec entry;
  size_t slash_s = v.find("/S");
  bool expand = slash_s != std::string::npos;
  if (expand) {
    entry.spec = trim(v.substr(0, slash_s));
    size_t blank = v.find(' ', slash_s + 1);
    if (blank != std::string::npos) {
      // Set as soon as any words follow, even when take_offline_words then drops a path that has
      // no days.
      s.offline_flag = true;
      take_offline_words(std::string_view(v).substr(blank + 1), entry);
    }
  } else {
    size_t blank = v.find(' ');
    if (blank == std::string::npos) {
      entry.spec = v;
    } else {
      s.offline_flag = true;
      entry.spec = trim(v.substr(0, blank));
      take_offline_words(std::string_view(v).substr(blank + 1), entry);
    }
  }

  // Recorded before the existence and exclusion checks, so specs dropped below still appear in
  // this list.
  s.filespec_areas.push_back({split_path_copy(entry.spec, true).directory, expand});
  Search search;
  int rc = run.fs.find_first(entry.spec, kAttrDirectory, search);
  // A directory that is not there is left out; one that is there but cannot
  // be listed stops the run: left out, its files would drop out of the index.
  if (rc != kOk && !is_absent(rc)) {
    run.fatal("Listing " + split_path_copy(entry.spec, true).directory, rc);
  }
  // kNoMoreFiles means the directory exists but nothing matched, so an empty directory is kept. An
  // absent directory returns here.
  if (rc != kOk && rc != kNoMoreFiles) return;
  const auto& excluded = s.DIRECTORYEXCLUDE;
  // The whole spec must match exactly, against the list as earlier lines left it. A later
  // DIRECTORYEXCLUDE cannot remove this entry, and "*.*" does not cover "*.ZIP".
  if (std::find(excluded.begin(), excluded.end(), entry.spec) != excluded.end()) return;
  // Checked last, so lines dropped above never use up room. At kMaxFileSpecs the line is reported
  // and not added.
  if (s.FILESPEC.size() >= kMaxFileSpecs) {
    run.report_list_full("Too Many FileSpecs!");
    return;
  }
  s.FILESPEC.push_back(entry);
  // The entry is appended first, so the parent comes before its subdirectories.
  if (expand) expand_subdirectories(run, entry);
}

void add_own_file_exclusions(Run& run) {
  Settings& s = run.configure();
  auto exclude = [&](std::string name) {
    append_limited(run, s.FILENAMEEXCLUDE, std::move(name), "FILENAMEEXCLUDE");
  };

  if (!s.WORKDIR.empty()) {
    for (const FileSpec& entry : s.FILESPEC) {
      // The break adds the work name once, however many specs lie inside WORKDIR.
      if (starts_with(entry.spec, s.WORKDIR + "\\")) {
        exclude(base_name(s.NAMEFILE) + ".WRK");
        break;
      }
    }
  }

  // With current directory "BBS" on C this is "C:\BBS\", which also matches its subdirectories but
  // not "C:\BBSX\". At the root it is "C:\", so every spec on the drive matches.
  std::string here = std::string(1, run.fs.current_drive()) + ":\\";
  std::string directory = run.fs.current_directory();
  if (!directory.empty()) here += directory + "\\";
  for (const FileSpec& entry : s.FILESPEC) {
    if (starts_with(entry.spec, here)) {
      // Each configured file is followed by its work or backup name. A TABFILE "TABS" without an
      // extension gives "TABS" and "TABS.BAK".
      exclude(file_name(s.NAMEFILE));
      exclude(base_name(s.NAMEFILE) + ".WRK");
      exclude(file_name(s.LOCATIONFILE));
      exclude(base_name(s.LOCATIONFILE) + ".BAK");
      exclude(file_name(s.TABFILE));
      exclude(base_name(s.TABFILE) + ".BAK");
      break;
    }
  }
}

}  // namespace kobrix
