#include "ffs/date_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/run.h"
#include "core/screens.h"
#include "ffs/bulletin.h"
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "platform/dos_names.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

// The end of the date-added field: a shorter record carries no date.
constexpr size_t kDateAddedEnd = kDateAddedOffset + kDateAddedWidth;

// The FILESPEC entry that a file of the previous index came from: the first
// whose directory is the file's directory and whose mask takes its name. The
// file's location number alone is not enough: when an earlier entry found no
// file, or two entries shared a directory, location numbers and entry
// positions drift apart, and a file would be aged by another entry's days.
const FileSpec* offline_entry(const Settings& settings, const std::string& directory,
                              const std::string& name_field) {
  const std::string name = trim(name_field);
  for (const FileSpec& entry : settings.FILESPEC) {
    const size_t separator = entry.spec.find_last_of("\\:");
    const std::string mask =
        separator == std::string::npos ? entry.spec : entry.spec.substr(separator + 1);
    if (split_path_copy(entry.spec, true).directory == directory && matches_wildcard(mask, name)) {
      return &entry;
    }
  }
  return nullptr;
}

std::vector<std::string> read_backup_directories(Run& run) {
  std::vector<std::string> directories;
  RecordFile file;
  if (file.open(run.fs, run.ffs.location_backup, OpenMode::kRead, kLocationRecordLength) != kOk) {
    return directories;
  }
  const uint32_t count = file.count();
  std::string record;
  for (uint32_t n = 1; n <= count && file.read(n, record); ++n) {
    directories.push_back(trim(record.substr(0, kDirectoryWidth)));
  }
  file.close();
  return directories;
}

float file_day(const std::string& record) {
  auto byte = [&](size_t offset) {
    return static_cast<float>(static_cast<unsigned char>(record[offset]));
  };
  return serial_day_number(byte(kDateAddedOffset) + kDateAddedBaseYear,
                           byte(kDateAddedOffset + 1) - 31, byte(kDateAddedOffset + 2) - 31);
}

// A name field that could reach outside its directory or match several files
// names no file there.
bool plain_file_name(std::string_view name) {
  return name.find_first_of("\\/:*?") == std::string_view::npos;
}

bool never_delete(const Run& run, const std::string& path) {
  const auto& list = run.settings.NEVERDELETE;
  return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

float serial_day_number(float year, float month, float day) {
  const float shifted_year = (month == 1 || month == 2) ? year - 1 : year;
  return 367 * year - std::floor(7 * (year + std::floor((month + 9) / 12)) / 4) +
         std::floor(275 * month / 9) + 1721031 -
         std::floor((3 * std::floor(shifted_year / 100) + 3) / 4) + day;
}

std::string days_left_text(float days) {
  if (days == std::floor(days) && std::fabs(days) < 1e9f) {
    return number_to_text(static_cast<int64_t>(days));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", std::fabs(static_cast<double>(days)));
  std::string text = buffer;
  if (text.starts_with("0.")) text.erase(0, 1);
  return (days < 0 ? "-" : " ") + text;
}

std::string move_old_file(Run& run, std::string_view source_path, std::string_view directory) {
  std::string source = trim(source_path);
  if (run.fs.exists(source) != kOk) return {};
  const PathParts parts = split_path(source, false);
  std::string destination = std::string(directory) + parts.base;
  if (!parts.extension.empty()) destination += "." + parts.extension;

  if (int rc = run.fs.copy_file(source, destination); rc != kOk) {
    return "Unable to Move " + source + " to " + destination + " (Error" + number_to_text(rc) + ")";
  }
  if (never_delete(run, source)) return {};
  if (int rc = run.fs.delete_file(source); rc != kOk) {
    return "Unable to Delete " + source + " (Error" + number_to_text(rc) + ")";
  }
  return {};
}

void date_check_phase(Run& run) {
  const Settings& settings = run.settings;
  if (!settings.MAKERFM || !settings.offline_flag || run.fs.exists(run.ffs.name_backup) != kOk) {
    return;
  }
  Console& console = run.console;
  const size_t record_length = record_layout(settings).name_length;

  RecordFile names;
  const uint32_t count =
      names.open(run.fs, run.ffs.name_backup, OpenMode::kRead, record_length) == kOk ? names.count()
                                                                                     : 0;
  const std::vector<std::string> directories = read_backup_directories(run);

  const DateTime now = run.clock.now();
  const float today = serial_day_number(now.year, now.month, now.day);
  const float bulletin_days = settings.bulletin_name.empty()
                                  ? 0
                                  : static_cast<float>(text_to_number(settings.bulletin_days));
  std::vector<BulletinEntry> bulletin;
  std::vector<std::string> problems;

  run.log_detail("+", "Date Checking Files");
  show_heading(console, "Date Checking ", {});  // the names follow in yellow
  console.set_colour(kYellow);
  const int name_column = console.column();

  std::string record;
  for (uint32_t i = 1; i <= count; ++i) {
    run.poll();
    if (!names.read(i, record)) break;
    console.set_column(name_column);
    console.write(record.substr(kNameOffset, kNameWidth));
    show_counter(console, i);
    const int status_column = console.column();
    console.write(std::string(8, ' '));
    console.set_column(status_column);

    // A short last record carries no date: it cannot be judged.
    if (record.size() < kDateAddedEnd) continue;
    const int64_t location =
        round_half_even(text_to_number(record.substr(kLocationOffset, kLocationWidth)));
    if (location < 1 || static_cast<size_t>(location) > directories.size()) continue;
    const std::string name = record.substr(kNameOffset, kNameWidth);
    const FileSpec* found = offline_entry(settings, directories[location - 1], name);
    if (found == nullptr || found->offline_path.empty()) continue;
    const FileSpec& entry = *found;

    const float added = file_day(record);
    const float days = static_cast<float>(text_to_number(entry.offline_days));
    if (added + days < today) {
      console.set_colour(kBlinkWhite);
      console.write("MOVING");
      console.set_colour(kYellow);
      const std::string& directory = directories[location - 1];
      run.log_detail("#", "Moving Old File " + directory + strip_trailing(name, ' '));
      if (plain_file_name(name)) {
        std::string problem = move_old_file(run, directory + name, entry.offline_path);
        if (!problem.empty()) {
          run.log_always("!", problem);
          problems.push_back(std::move(problem));
        }
      }
    }
    if (bulletin_days > 0) {
      const float left = days - (today - added);
      if (left <= bulletin_days && bulletin.size() < kMaxBulletinEntries) {
        bulletin.push_back({name, days_left_text(left)});
      }
    }
  }
  names.close();

  if (!problems.empty()) {
    console.blank_lines(1);
    console.set_colour(kWhite);
    for (const std::string& problem : problems) console.write_line(problem);
    console.set_colour(kYellow);
  }
  if (!bulletin.empty()) {
    console.blank_lines(1);
    run.log_detail("+", "Creating Bulletin " + settings.bulletin_name);
    show_heading(console, "Bulletin ", {});  // write_bulletin() names the file
    write_bulletin(run, bulletin);
  }
  console.blank_lines(1);
}

}  // namespace kobrix
