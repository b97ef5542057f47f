// The empty-area guard: a FILESPEC directory that held files in the last
// index and has none now is far more often a drive that is not mounted (or
// a network share that is gone) than an area the sysop emptied. Rebuilding
// from it would empty that area's listing, descriptions and all, in one
// night, so the run stops before it changes anything.
#include <algorithm>
#include <set>

#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

std::string as_directory(std::string text) {
  text = upper(trim(text));
  if (!text.empty() && text.back() != '\\' && text.back() != ':') text += '\\';
  return text;
}

// The directories of the last index that held at least one file: the
// locations its name records point at. Empty when there is no index yet.
std::set<std::string> directories_with_files(Run& run) {
  const Settings& settings = run.settings;
  std::set<std::string> directories;
  if (!run.file_exists(settings.NAMEFILE) || !run.file_exists(settings.LOCATIONFILE)) {
    return directories;
  }
  RecordFile locations;
  run.check(locations.open(run.fs, settings.LOCATIONFILE, OpenMode::kRead, kLocationRecordLength),
            "Reading ", settings.LOCATIONFILE);
  std::vector<std::string> table;
  std::string record;
  for (uint32_t n = 1, count = locations.count(); n <= count; ++n) {
    if (!locations.read(n, record)) {
      run.check(read_failure(locations), "Reading ", settings.LOCATIONFILE);
    }
    table.push_back(as_directory(location_directory(record)));
  }
  locations.close();

  RecordFile names;
  run.check(
      names.open(run.fs, settings.NAMEFILE, OpenMode::kRead, record_layout(settings).name_length),
      "Reading ", settings.NAMEFILE);
  std::vector<bool> used(table.size() + 1, false);
  std::string_view view;
  for (uint32_t n = 1, count = names.count(); n <= count; ++n) {
    if (n % 256 == 1) run.poll();
    if (!names.view(n, view)) run.check(read_failure(names), "Reading ", settings.NAMEFILE);
    uint32_t location = location_of(view);
    if (location >= 1 && location <= table.size()) used[location] = true;
  }
  names.close();
  for (size_t n = 1; n < used.size(); ++n) {
    if (used[n] && !table[n - 1].empty()) directories.insert(table[n - 1]);
  }
  return directories;
}

// Whether `directory` belongs to an area of the FILESPEC lines.
bool in_an_area(const Settings& settings, const std::string& directory) {
  return std::any_of(settings.filespec_areas.begin(), settings.filespec_areas.end(),
                     [&](const Settings::FileSpecArea& area) {
                       return directory == area.directory ||
                              (area.tree && directory.starts_with(area.directory));
                     });
}

bool allowed(const Settings& settings, const std::string& directory) {
  return std::any_of(settings.allow_empty.begin(), settings.allow_empty.end(),
                     [&](const std::string& allowed) { return directory.starts_with(allowed); });
}

bool excluded(const Settings& settings, const std::string& directory) {
  return std::any_of(
      settings.DIRECTORYEXCLUDE.begin(), settings.DIRECTORYEXCLUDE.end(),
      [&](const std::string& spec) { return split_path_copy(spec, true).directory == directory; });
}

// Whether `spec` finds a file now.
bool finds_files(Run& run, const std::string& spec) {
  Search search;
  int rc = run.fs.find_first(spec, kAttrNormal, search);
  if (rc != kOk && !is_absent(rc))
    run.fatal("Listing " + split_path_copy(spec, true).directory, rc);
  return rc == kOk;
}

// Whether one of the FILESPEC entries of `directory` finds a file now. An
// area whose files go offline by age may empty itself that way: it counts
// as holding files while its offline directory does.
bool yields_files(Run& run, const std::string& directory) {
  for (const FileSpec& entry : run.settings.FILESPEC) {
    if (split_path_copy(entry.spec, true).directory != directory) continue;
    if (finds_files(run, entry.spec)) return true;
    if (!entry.offline_path.empty() && finds_files(run, entry.offline_path + "*.*")) return true;
  }
  return false;
}

}  // namespace

void empty_area_guard(Run& run) {
  const Settings& settings = run.settings;
  std::vector<std::string> emptied;
  for (const std::string& directory : directories_with_files(run)) {
    if (!in_an_area(settings, directory) || allowed(settings, directory) ||
        excluded(settings, directory)) {
      continue;
    }
    if (!yields_files(run, directory)) emptied.push_back(directory);
  }
  if (emptied.empty()) return;

  Console& console = run.console;
  console.blank_lines(1);
  for (const std::string& directory : emptied) {
    std::string message = directory + " held files at the last run and has none now!";
    console.set_colour(kWhite, kRed);
    console.write(" " + message + " ");
    console.set_colour(kLightGrey, kBlack);
    console.write_line();
    run.terminal.write_error_line(message);
    run.log_always("!", message);
  }
  // Two lines, each within the 80 columns of the screen.
  const std::string advice[] = {
      "Is its drive mounted? Nothing was changed.",
      "If the area was emptied on purpose, run with --allow-empty " + emptied.front()};
  console.set_colour(kWhite);
  for (const std::string& line : advice) {
    console.write_line(line);
    run.terminal.write_error_line(line);
    run.log_always("!", line);
  }
  // Nothing has been taken over yet: the stop puts nothing back.
  run.stop(1, Run::PutBack::kEverything);
}

}  // namespace kobrix
