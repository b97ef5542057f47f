// Sorting the work file, rebuilding the name file from it, and the
// duplicates: files of one name found in more than one place.
#include "core/screens.h"
#include "ffs/duplicates.h"
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "ffs/location_table.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

constexpr std::string_view kSorting = "Sorting ";
constexpr std::string_view kBuilding = "Building ";
constexpr std::string_view kDuplicateFile = "Duplicate File: ";
constexpr std::string_view kDuplicate = "DUPLICATE";
constexpr std::string_view kMoving = "MOVING ";
constexpr std::string_view kDeleting = "DELETING ";
constexpr std::string_view kTotalFiles = "Total Files";
constexpr std::string_view kTotalDuplicates = " Total Duplicates";
constexpr int kDuplicateWordColumn = 56;
constexpr size_t kClearWidth = 18;

// The byte size of `name`; 0 when it cannot be found.
uint64_t size_of(Run& run, const std::string& name) {
  Search search;
  return run.fs.find_first(name, kAttrNormal, search) == kOk ? search.current().size : 0;
}

// The sorted backup of the name file must hold what it held before the sort,
// in name order, as the work file must: the re-indexing takes every file's
// first-indexed day from it, and a sorter that failed (a full disk) would
// reset the days of the files it lost. Stops the run otherwise.
void check_sorted_name_backup(Run& run, uint64_t size_before) {
  const std::string& backup = run.ffs.name_backup;
  const std::string failed = std::string(kSorting) + backup;
  const size_t length = record_layout(run.settings).name_length;
  RecordFile file;
  run.check(file.open(run.fs, backup, OpenMode::kRead, length), "Reading " + backup);
  if (file.byte_size() != size_before) run.fatal(failed, kGeneralFailure);
  const uint32_t count = file.count();
  std::string_view record;
  std::string previous;
  for (uint32_t n = 1; n <= count; ++n) {
    if (n % 256 == 1) run.poll();
    if (!file.view(n, record)) run.check(read_failure(file), "Reading ", backup);
    std::string_view name = record.substr(0, std::min(record.size(), kNameWidth));
    if (name < previous) run.fatal(failed, kGeneralFailure);
    previous.assign(name);
  }
  file.close();
}

void sort_files(Run& run) {
  const Settings& settings = run.settings;
  Console& console = run.console;
  run.log_detail("+", std::string(kSorting) + settings.NAMEFILE);
  console.blank_lines(1);
  show_heading(console, kSorting, settings.NAMEFILE);
  console.write_line();
  console.set_colour(kLightGrey, kBlack);
  console.blank_lines(1);

  if (settings.MAKERFM && run.file_exists(run.ffs.name_backup)) {
    uint64_t size_before = size_of(run, run.ffs.name_backup);
    run.run_sorter(run.ffs.name_backup, settings.ALPHASORT);
    check_sorted_name_backup(run, size_before);
    console.blank_lines(2);
  }
  if (run.file_exists(run.ffs.work_file)) {
    run.run_sorter(run.ffs.work_file, settings.ALPHASORT);
    console.blank_lines(1);
  }
}

class Builder {
 public:
  explicit Builder(Run& run)
      : run_(run),
        settings_(run.settings),
        console_(run.console),
        layout_(record_layout(run.settings)),
        locations_(run.locations, kMaxLocations),
        mode_(duplicate_mode(run.settings)) {}

  void build();

 private:
  void take(const std::string& work_record);
  void duplicate(const std::string& name, const std::string& directory);
  void totals();

  Run& run_;
  const Settings& settings_;
  Console& console_;
  RecordLayout layout_;
  LocationTable locations_;
  DuplicateMode mode_;
  RecordFile names_;
  std::string previous_directory_;
  uint32_t next_record_ = 1;
  int64_t duplicates_ = 0;
  std::vector<std::string> problems_;  // duplicate moves that could not be made
};

void Builder::take(const std::string& work_record) {
  show_counter(console_, next_record_);
  int column = console_.column();
  console_.write(std::string(kClearWidth, ' '));
  console_.set_column(column);
  run_.check(names_.write(next_record_, name_record_from_work(layout_, work_record)), "Writing ",
             settings_.NAMEFILE);
  ++next_record_;
}

void Builder::duplicate(const std::string& name, const std::string& directory) {
  int column = console_.column();
  console_.set_colour(kBlinkWhite);
  std::string previous = previous_directory_ + name;
  std::string current = directory + name;
  run_.log_duplicate("!", std::string(kDuplicateFile) + previous);
  run_.log_duplicate("!", std::string(kDuplicateFile) + current);
  // A pair that names one file is reported, never moved or deleted.
  if (mode_ == DuplicateMode::kReport || names_one_file(run_.fs, current, previous)) {
    console_.write(kDuplicate);
  } else {
    console_.write(mode_ == DuplicateMode::kMove ? kMoving : kDeleting);
    console_.write(kDuplicate);
    std::string problem = dispose_of_copy(run_.fs, settings_, mode_, current, previous);
    if (!problem.empty()) {
      run_.log_always("!", problem);
      problems_.push_back(std::move(problem));
    }
  }
  console_.set_colour(kYellow);
  console_.set_column(column);
  ++duplicates_;
}

void Builder::totals() {
  uint32_t written = next_record_ - 1;
  run_.log_detail(":", digits(written) + " " + std::string(kTotalFiles));
  console_.set_colour(kWhite);
  // Clear what a last duplicate left after the number.
  int column = console_.column();
  console_.write(std::string(kClearWidth, ' '));
  console_.set_column(column);
  console_.write_line(kTotalFiles);

  if (duplicates_ > 0) {
    run_.log_detail(":", digits(duplicates_) + std::string(kTotalDuplicates));
    console_.set_colour(kYellow);
    show_counter(console_, duplicates_);
    console_.set_colour(kWhite);
    console_.set_column(kDuplicateWordColumn);
    console_.write("Duplicate");
    if (duplicates_ > 1) console_.write_line("s");
    console_.write_line();
  }
}

void Builder::build() {
  const std::string& name_file = settings_.NAMEFILE;
  // Written over the old name file, not after deleting it, so that the new
  // one keeps its host name and attributes.
  run_.check(names_.open(run_.fs, name_file, OpenMode::kCreate, layout_.name_length),
             "Opening " + name_file);
  RecordFile work;
  run_.check(work.open(run_.fs, run_.ffs.work_file, OpenMode::kRead, layout_.work_length()),
             "Opening " + run_.ffs.work_file);

  run_.log_detail("+", std::string(kBuilding) + name_file);
  console_.blank_lines(1);
  show_heading(console_, kBuilding, name_file);
  console_.set_colour(kYellow);

  // A sorter that failed (a full disk) leaves the work file unsorted or
  // short; a name file built from it would hide files from every name
  // search, so the run stops and the old index is put back.
  const std::string sort_failed = std::string(kSorting) + run_.ffs.work_file;
  if (work.count() != run_.name_record_count) run_.fatal(sort_failed, kGeneralFailure);

  std::string record, previous_name;
  for (uint32_t i = 1; i <= run_.name_record_count; ++i) {
    run_.poll();
    if (!work.read(i, record) && work.read_status() != kOk) {
      run_.fatal("Reading " + run_.ffs.work_file, work.read_status());
    }
    if (record.size() != layout_.work_length()) {
      run_.fatal(sort_failed, kGeneralFailure);
    }
    std::string name = record.substr(0, kNameWidth);
    if (name < previous_name) run_.fatal(sort_failed, kGeneralFailure);
    // A file without a location (its directory is longer than the location
    // field) stays out of the index; its work record keeps its listing entry.
    if (location_of(record) == 0) continue;
    const std::string& directory = locations_.directory(location_of(record));
    if (name != previous_name) {
      take(record);
    } else {
      duplicate(name, directory);
    }
    previous_name = name;
    previous_directory_ = directory;
  }
  totals();
  work.close();
  run_.check(names_.close(), "Writing " + name_file);
  if (!problems_.empty()) {
    console_.blank_lines(1);
    console_.set_colour(kWhite);
    for (const std::string& problem : problems_) console_.write_line(problem);
  }
  console_.blank_lines(1);
}

}  // namespace

void sort_and_build_phase(Run& run) {
  sort_files(run);
  Builder(run).build();
}

}  // namespace kobrix
