// The scan: FILESPEC directories, then FILEDIR lists. Every file taken gives
// one name record and one work record; every new directory one location
// record.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/restore_plan.h"
#include "core/screens.h"
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "ffs/file_list.h"
#include "ffs/location_table.h"
#include "ffs/search_ahead.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

constexpr std::string_view kProcessingFileSpec = "Processing FileSpec ";
constexpr std::string_view kProcessingFileDir = "Processing FileDir ";
constexpr std::string_view kFilesFound = "Files Found";
constexpr std::string_view kNoFiles = "No Files to Process!";
constexpr std::string_view kTooManyDirectories = "Too Many Directories!";
constexpr std::string_view kPathTooLong = "Path Too Long for the Index: ";
constexpr size_t kShownEntryWidth = 28;
constexpr std::string_view kBlankSize = "         ";
constexpr std::string_view kBlankDate = "        ";

class Scanner {
 public:
  explicit Scanner(Run& run)
      : run_(run),
        settings_(run.settings),
        console_(run.console),
        layout_(record_layout(run.settings)),
        today_(run.clock.now()),
        locations_(run.locations, kMaxLocations),
        excluded_names_(run.settings.FILENAMEEXCLUDE.begin(), run.settings.FILENAMEEXCLUDE.end()) {
    // The run file and its temporary name exist only while a run works.
    if (!run.config_name.empty()) {
      std::string name = run_file_name(run.config_name);
      PathParts parts = split_path_copy(name, true);
      own_directory_ = host_directory(parts.directory);
      std::string file = parts.base + parts.extension;
      own_names_ = {file, file.substr(0, file.size() - 1) + "~"};
    }
  }

  void open();
  void close();
  // Searches ahead of the one in hand, on another thread when the file
  // system allows it, the FILESPEC directories that hold no file the run
  // writes while it scans (the log, the index and work files): their entries
  // are the same whenever they are searched, while a directory the run
  // writes into is searched when its turn comes, so that its files' sizes
  // and dates are those they have when it is recorded, as in a single pass.
  void search_ahead();
  void scan_file_spec(size_t index);
  void read_file_list(const std::string& list_name);
  int64_t total() const { return total_; }

 private:
  // Heading and counter column of one entry.
  void start_entry(std::string_view label, const std::string& entry);
  void show_counter();
  void end_entry();
  // The location of `directory`, writing its record when it is new; nothing
  // when the table is full; 0 when the directory is longer than a location
  // record holds: its files go to the work file without a location, so that
  // their listing entries stay, and the name file leaves them out.
  std::optional<uint32_t> locate(const std::string& directory);
  void record(std::string_view name, uint32_t location, std::string_view size,
              std::string_view date, char cdrom_flag);
  char cdrom_flag(std::string_view path) const;

  Run& run_;
  const Settings& settings_;
  Console& console_;
  RecordLayout layout_;
  DateTime today_;
  LocationTable locations_;
  // The host directory of a DOS directory ("C:\BBS\"; "" for the working
  // directory), without a trailing "/".
  std::string host_directory(std::string directory) const {
    if (directory.empty() || directory.back() == ':') directory += ".\\";
    std::string host = run_.fs.host_path(directory);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
  }

  std::unordered_set<std::string> excluded_names_;
  // kobrix's own files in the directory of the configuration file, never
  // taken as board files.
  std::string own_directory_;
  std::unordered_set<std::string> own_names_;
  RecordFile names_, location_file_, work_;
  int counter_column_ = kCounterColumn;
  uint32_t counter_ = 0;
  int64_t total_ = 0;
  std::string list_directory_;
  bool too_many_directories_shown_ = false;
  std::unordered_set<std::string> too_long_shown_;
  std::unique_ptr<SearchAhead> ahead_;
  std::vector<std::optional<size_t>> ahead_numbers_;  // per FILESPEC entry
};

void Scanner::open() {
  run_.check(names_.open(run_.fs, settings_.NAMEFILE, OpenMode::kReadWrite, layout_.name_length),
             "Opening " + settings_.NAMEFILE);
  run_.check(location_file_.open(run_.fs, settings_.LOCATIONFILE, OpenMode::kReadWrite,
                                 kLocationRecordLength),
             "Opening " + settings_.LOCATIONFILE);
  ++run_.work_file_version;
  run_.check(work_.open(run_.fs, run_.ffs.work_file, OpenMode::kReadWrite, layout_.work_length()),
             "Opening " + run_.ffs.work_file);
}

void Scanner::close() {
  run_.check(names_.close(), "Writing " + settings_.NAMEFILE);
  run_.check(location_file_.close(), "Writing " + settings_.LOCATIONFILE);
  run_.check(work_.close(), "Writing " + run_.ffs.work_file);
}

void Scanner::start_entry(std::string_view label, const std::string& entry) {
  show_heading(console_, label, std::string_view(entry).substr(0, kShownEntryWidth));
  console_.set_colour(kYellow);
  counter_ = 0;
  counter_column_ = entry.size() < 30 ? kCounterColumn : console_.column() + 1;
}

void Scanner::show_counter() {
  console_.set_column(counter_column_);
  console_.write_number(counter_);
}

void Scanner::end_entry() {
  console_.set_colour(kWhite);
  console_.set_column(counter_column_ + 6);
  console_.write(kFilesFound);  // the line stays open
  total_ += counter_;
}

std::optional<uint32_t> Scanner::locate(const std::string& directory) {
  if (directory.size() > kDirectoryWidth) {
    // Cut to the field, the path would name another directory (its parent,
    // deep enough): the files would be indexed, aged and looked for there.
    if (too_long_shown_.insert(directory).second) {
      run_.log_always("!", std::string(kPathTooLong) + directory);
      console_.set_colour(kWhite);
      console_.blank_lines(1);
      console_.write_line("!" + std::string(kPathTooLong) + directory.substr(0, 48));
      console_.set_colour(kYellow);
    }
    return 0;
  }
  LocationTable::Result result = locations_.lookup(directory);
  if (!result.ok) {
    if (!too_many_directories_shown_) {
      too_many_directories_shown_ = true;
      run_.log_always("!", kTooManyDirectories);
      console_.set_colour(kWhite);
      console_.blank_lines(1);
      console_.write_line(kTooManyDirectories);
      console_.set_colour(kYellow);
    }
    return std::nullopt;
  }
  if (result.added) {
    run_.check(location_file_.write(result.number, make_location_record(directory)), "Writing ",
               settings_.LOCATIONFILE);
    run_.location_record_count = result.number;
  }
  return result.number;
}

char Scanner::cdrom_flag(std::string_view path) const {
  if (path.empty()) return 'F';
  for (const std::string& drive : settings_.CDROMDRIVE) {
    if (!drive.empty() && drive[0] == path[0]) return 'T';
  }
  return 'F';
}

void Scanner::record(std::string_view name, uint32_t location, std::string_view size,
                     std::string_view date, char flag) {
  std::string name_record = make_name_record(layout_, name, location, today_, flag);
  std::string work_record = make_work_record(layout_, name_record, size, date, flag);
  uint32_t number = ++run_.name_record_count;
  run_.check(names_.write(number, name_record), "Writing ", settings_.NAMEFILE);
  run_.check(work_.write(number, work_record), "Writing ", run_.ffs.work_file);
  ++counter_;
}

// The directory part of a path written from a drive's root ("C:\BBS\"),
// upper-cased; empty for any other path.
std::string rooted_directory(const std::string& path) {
  std::string directory = upper(split_path_copy(path, true).directory);
  bool rooted = directory.size() >= 3 && directory[1] == ':' && directory[2] == '\\' &&
                directory.find("\\.") == std::string::npos;
  return rooted ? directory : std::string();
}

void Scanner::search_ahead() {
  if (!run_.fs.shared_between_threads() || settings_.FILESPEC.size() < 2) return;
  std::vector<std::string> written;
  for (const std::string* file : std::initializer_list<const std::string*>{
           &settings_.LOGFILE, &settings_.NAMEFILE, &settings_.LOCATIONFILE, &run_.ffs.work_file}) {
    if (file->empty()) continue;
    std::string directory = rooted_directory(*file);
    // Where a written file stands cannot be told from its name: nothing ahead.
    if (directory.empty()) return;
    written.push_back(directory);
  }
  ahead_numbers_.assign(settings_.FILESPEC.size(), std::nullopt);
  for (size_t i = 0; i < settings_.FILESPEC.size(); ++i) {
    const std::string& spec = settings_.FILESPEC[i].spec;
    std::string directory = rooted_directory(spec);
    if (directory.empty() ||
        std::find(written.begin(), written.end(), directory) != written.end()) {
      continue;
    }
    if (!ahead_) {
      ahead_ = std::make_unique<SearchAhead>(run_.fs, SearchAhead::Kind::kFiles, kAttrNormal, 2);
    }
    ahead_numbers_[i] = ahead_->submit(spec);
  }
}

void Scanner::scan_file_spec(size_t index) {
  const FileSpec& entry = settings_.FILESPEC[index];
  run_.poll();
  run_.log_detail("+", std::string(kProcessingFileSpec) + entry.spec);
  start_entry(kProcessingFileSpec, entry.spec);

  std::string directory = split_path_copy(entry.spec, true).directory;
  Search search;
  std::optional<uint32_t> location;
  std::optional<size_t> ahead =
      index < ahead_numbers_.size() ? ahead_numbers_[index] : std::nullopt;
  int status = ahead ? ahead_->take(*ahead, search, [this] { run_.poll(); })
                     : run_.fs.find_first(entry.spec, kAttrNormal, search);
  // A directory that is there but cannot be listed (no permission, an I/O
  // error) is not an empty one: its files would drop out of the index and
  // their entries out of the listings.
  if (status != kOk && !is_absent(status)) run_.fatal("Listing " + directory, status);
  bool found = status == kOk;
  if (found) location = locate(directory);
  char flag = cdrom_flag(entry.spec);
  if (found) {
    bool own_directory = !own_directory_.empty() && host_directory(directory) == own_directory_;
    do {
      run_.poll();
      const DirEntry& file = search.current();
      if (own_directory && own_names_.contains(file.name)) {
        // Not counted either: a run without it would not have seen it.
      } else if (location && !excluded_names_.contains(file.name)) {
        std::string date(kDateWidth, ' ');
        format_entry_date(file.month, file.day, file.year, date);
        record(file.name, *location, std::to_string(file.size), date, flag);
      }
      show_counter();
    } while (FileSystem::find_next(search) == kOk);
  } else {
    show_counter();
  }
  end_entry();
}

void Scanner::read_file_list(const std::string& list_name) {
  run_.poll();
  run_.log_detail("+", std::string(kProcessingFileDir) + list_name);
  start_entry(kProcessingFileDir, list_name);

  LineReader reader(run_.fs, list_name);
  if (!reader.ok()) {
    // Logged at every level: a list that stays away leaves its files out of
    // the index night after night.
    run_.log_always("!", "File List " + list_name + " not found.  Skipping (Error" +
                             number_to_text(reader.result()) + ", " + result_text(reader.result()) +
                             ")");
    console_.blank_lines(1);
    console_.write("   " + list_name + " not found.  Skipping");
    return;
  }
  std::string line;
  while (reader.next(line)) {
    run_.poll();
    ListLine item = classify_list_line(line, settings_.DIRSTRING);
    if (item.kind == ListLine::Kind::kDirectory) {
      list_directory_ = item.directory;
      locate(list_directory_);
    } else if (item.kind == ListLine::Kind::kEntry) {
      const std::string* directory = &list_directory_;
      if (item.moves_list_directory) {
        list_directory_ = item.directory;
      } else if (!item.directory.empty()) {
        directory = &item.directory;
      }
      if (std::optional<uint32_t> location = locate(*directory)) {
        record(item.name, *location, kBlankSize, kBlankDate, cdrom_flag(*directory));
      }
    }
    show_counter();
  }
  // A list that cannot be read to its end would drop the files after the
  // failure from the index and their entries from the listings.
  run_.check(reader.result(), "Reading " + list_name);
  reader.close();
  end_entry();
}

}  // namespace

void scan_phase(Run& run) {
  Scanner scanner(run);
  scanner.open();
  scanner.search_ahead();
  for (size_t i = 0; i < run.settings.FILESPEC.size(); ++i) scanner.scan_file_spec(i);
  run.console.blank_lines(1);
  for (const std::string& list : run.settings.FILEDIR) scanner.read_file_list(list);
  scanner.close();
  run.files_found = scanner.total();

  if (run.files_found == 0) {
    run.console.set_colour(kWhite);
    run.console.blank_lines(1);
    run.console.write_line(kNoFiles);
    run.log_always("!", kNoFiles);
    // The board as it was found: a drive that is not mounted leaves it its
    // index, and no empty index or work file is left behind.
    run.stop_nothing_found();
  }
}

}  // namespace kobrix
