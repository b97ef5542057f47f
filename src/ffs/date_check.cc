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
#include "ffs/move_file.h"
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
  int rc = file.open(run.fs, run.ffs.location_backup, OpenMode::kRead, kLocationRecordLength);
  if (rc == kFileNotFound || rc == kPathNotFound) return directories;
  run.check(rc, "Reading ", run.ffs.location_backup);
  const uint32_t count = file.count();
  std::string record;
  for (uint32_t n = 1; n <= count; ++n) {
    if (!file.read(n, record)) run.check(read_failure(file), "Reading ", run.ffs.location_backup);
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

// The date check of the previous index, record by record: files online
// longer than their entry's offline days are moved; files whose move is
// near are gathered for the bulletin.
class DateCheck {
 public:
  explicit DateCheck(Run& run)
      : run_(run),
        settings_(run.settings),
        console_(run.console),
        directories_(read_backup_directories(run)),
        today_(today(run)),
        bulletin_days_(settings_.bulletin_name.empty()
                           ? 0
                           : static_cast<float>(text_to_number(settings_.bulletin_days))) {}

  // "Date Checking ", the names and counter then following in yellow.
  void show_title() {
    run_.log_detail("+", "Date Checking Files");
    show_heading(console_, "Date Checking ", {});
    console_.set_colour(kYellow);
    name_column_ = console_.column();
  }

  // Shows and judges records 1 to `count` of the name backup `names`.
  void check_records(RecordFile& names, uint32_t count) {
    std::string record;
    for (uint32_t i = 1; i <= count; ++i) {
      run_.poll();
      if (!names.read(i, record)) run_.check(read_failure(names), "Reading ", run_.ffs.name_backup);
      show_record(record, i);
      judge(record);
    }
  }

  // The moves that could not be completed, in white below the names.
  void show_problems() {
    if (problems_.empty()) return;
    console_.blank_lines(1);
    console_.set_colour(kWhite);
    for (const std::string& problem : problems_) console_.write_line(problem);
    console_.set_colour(kYellow);
  }

  // The bulletin of the files whose move is near, when there are any.
  void make_bulletin() {
    if (bulletin_.empty()) return;
    console_.blank_lines(1);
    run_.log_detail("+", "Creating Bulletin " + settings_.bulletin_name);
    show_heading(console_, "Bulletin ", {});  // write_bulletin() names the file
    write_bulletin(run_, bulletin_);
  }

 private:
  static float today(Run& run) {
    const DateTime now = run.clock.now();
    return serial_day_number(now.year, now.month, now.day);
  }

  // The record's name and number, and a blank status after them.
  void show_record(const std::string& record, uint32_t number) {
    console_.set_column(name_column_);
    console_.write(record.substr(kNameOffset, kNameWidth));
    show_counter(console_, number);
    const int status_column = console_.column();
    console_.write(std::string(8, ' '));
    console_.set_column(status_column);
  }

  // Moves the record's file when it is due and notes it for the bulletin
  // when its move is near; a record whose file no FILESPEC entry with an
  // offline path stands for is left alone.
  void judge(const std::string& record) {
    // A short last record carries no date: it cannot be judged.
    if (record.size() < kDateAddedEnd) return;
    const int64_t location =
        round_half_even(text_to_number(record.substr(kLocationOffset, kLocationWidth)));
    if (location < 1 || static_cast<size_t>(location) > directories_.size()) return;
    const std::string& directory = directories_[location - 1];
    const std::string name = record.substr(kNameOffset, kNameWidth);
    const FileSpec* entry = offline_entry(settings_, directory, name);
    if (entry == nullptr || entry->offline_path.empty()) return;

    const float added = file_day(record);
    const float days = static_cast<float>(text_to_number(entry->offline_days));
    if (added + days < today_) move_file(directory, name, *entry);
    if (bulletin_days_ > 0) {
      const float left = days - (today_ - added);
      if (left <= bulletin_days_ && bulletin_.size() < kMaxBulletinEntries) {
        bulletin_.push_back({name, days_left_text(left)});
      }
    }
  }

  // "MOVING", then the move of `directory` + `name` to the entry's offline
  // path; a move that fails is logged and kept for show_problems().
  void move_file(const std::string& directory, const std::string& name, const FileSpec& entry) {
    console_.set_colour(kBlinkWhite);
    console_.write("MOVING");
    console_.set_colour(kYellow);
    run_.log_detail("#", "Moving Old File " + directory + strip_trailing(name, ' '));
    if (!plain_file_name(name)) return;
    std::string problem = move_old_file(run_, directory + name, entry.offline_path);
    if (!problem.empty()) {
      run_.log_always("!", problem);
      problems_.push_back(std::move(problem));
    }
  }

  Run& run_;
  const Settings& settings_;
  Console& console_;
  const std::vector<std::string> directories_;  // of the location backup
  const float today_;
  const float bulletin_days_;  // 0: no bulletin
  int name_column_ = 1;
  std::vector<BulletinEntry> bulletin_;
  std::vector<std::string> problems_;
};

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

  // A different file of the name at the destination is never replaced: the
  // file stays where it is and the move is reported again every night until
  // the sysop settles it.
  std::string reason;
  if (int rc = copy_for_move(run.fs, source, destination, reason); rc != kOk) {
    return unable_to_move(source, destination, rc, reason);
  }
  if (never_delete(run, source)) return {};
  if (int rc = run.fs.delete_file(source); rc != kOk) {
    return "Unable to Delete " + source + " (Error" + number_to_text(rc) + ", " + result_text(rc) +
           ")";
  }
  return {};
}

void date_check_phase(Run& run) {
  const Settings& settings = run.settings;
  if (!settings.MAKERFM || !settings.offline_flag || !run.file_exists(run.ffs.name_backup)) {
    return;
  }
  RecordFile names;
  run.check(
      names.open(run.fs, run.ffs.name_backup, OpenMode::kRead, record_layout(settings).name_length),
      "Reading ", run.ffs.name_backup);
  const uint32_t count = names.count();
  DateCheck check(run);
  check.show_title();
  check.check_records(names, count);
  names.close();
  check.show_problems();
  check.make_bulletin();
  run.console.blank_lines(1);
}

}  // namespace kobrix
