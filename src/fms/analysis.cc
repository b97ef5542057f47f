#include "fms/analysis.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "archive/gif_info.h"
#include "core/run.h"
#include "core/screens.h"
#include "core/version.h"
#include "ffs/ffs_records.h"
#include "fms/description_file.h"
#include "fms/description_reader.h"
#include "fms/fms_file.h"
#include "fms/fms_records.h"
#include "fms/work_index.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

constexpr std::string_view kAnalyzing = "Analyzing ";
constexpr std::string_view kAnalyzingFiles = "Analyzing Files";
constexpr std::string_view kFile = "FILE";
constexpr std::string_view kFilesAnalyzed = "Files Analyzed";
constexpr std::string_view kFilesExtended = " Files Extended";
constexpr std::string_view kGifMark = "GIF";
constexpr size_t kShownName = 13;
constexpr size_t kMarkWidth = 11;  // blanks that clear the marks after the count
constexpr uint32_t kMaxExtRecord = 999999;

std::string dotted(size_t width) {
  return width == 0 ? "" : std::string(width - 1, ' ') + ".";
}

// The lines of the backup, the plans of their entries, and what the archives
// hold, all in hand on the analysis's thread: each archive is looked into
// when its entry is analysed.
class DescriptionSource {
 public:
  using Planner = std::function<std::optional<EntryPlan>(std::string_view line)>;
  DescriptionSource(Run& run, LineReader& backup, Planner planner)
      : run_(run),
        backup_(backup),
        planner_(std::move(planner)),
        reader_(run.fs, run.runner, run.command_options(), run.settings.FILEID) {}

  // The next line of the backup; false at its end.
  bool next_line(std::string& line) { return backup_.next(line); }
  // The plan for the entry of main line `line`; nothing when the entry is
  // not analysed.
  std::optional<EntryPlan> plan(std::string_view line) { return planner_(line); }
  // What the archive of an entry holds: whether it holds the description
  // file, and that file's lines when they were extracted.
  ArchiveProbe probe(const EntryPlan& plan) {
    if (run_.settings.FILEID.empty()) return {};
    return reader_.probe(plan.path, plan.command_line, [this] { run_.poll(); });
  }

 private:
  Run& run_;
  LineReader& backup_;
  const Planner planner_;
  DescriptionReader reader_;
};

class Analysis {
 public:
  Analysis(Run& run, FmsFile& file)
      : run_(run),
        settings_(run.settings),
        console_(run.console),
        file_(file),
        length_(static_cast<size_t>(std::max(file.line_length, 0))),
        widths_(widths_for_line_length(run.settings, file.line_length)),
        wrap_(wrap_width(static_cast<int>(widths_.description))),
        top_layout_(!run.fms_format.empty()),
        planner_(run.settings, run.fs, run.locations, run.tab_record, widths_.description) {}

  void run();

 private:
  struct Entry {
    std::string line;
    int64_t number = 0;   // its place among the main lines, from 1
    bool analyse = true;  // false for the file's first line
  };

  void show_title();
  void open_files();
  void close_files();
  void show_entry(const Entry& entry);
  void take_main_line(std::string line, bool first);
  void take_extended_line(std::string line);
  void finish_entry(Entry entry, const std::vector<std::string>& lines);
  void analyse(std::string& line, bool had_extended);
  bool add_gif_dimensions(std::string& line, const std::string& path);
  bool add_archive_description(std::string& line, const EntryPlan& plan, bool had_extended);
  std::optional<EntryPlan> plan_entry(std::string_view line);
  void write_srt(std::string_view line, uint32_t count, uint32_t pointer);
  uint32_t write_ext(std::string_view line, bool head);
  void show_totals();
  [[noreturn]] void stop_on_line_length(uint32_t line_number);
  void mark(std::string_view text);
  void show_no_scratch(const std::string& program);

  Run& run_;
  const Settings& settings_;
  Console& console_;
  FmsFile& file_;
  const size_t length_;  // L
  const FmsWidths widths_;
  const int wrap_;  // W
  const bool top_layout_;
  const EntryPlanner planner_;

  int name_column_ = 1;
  int64_t analysed_ = 0;
  int64_t extended_ = 0;
  uint32_t srt_records_ = 0;
  uint32_t written_lines_ = 0;

  std::unique_ptr<LineReader> backup_;
  RecordFile srt_;
  RecordFile ext_;
  RecordFile work_;
  std::shared_ptr<const WorkIndex> index_;  // of the work file, taken on the first search

  std::unique_ptr<DescriptionSource> source_;

  // The top layout holds a main line until the lines below it are read.
  std::optional<Entry> held_;
  std::vector<std::string> pending_;
};

void Analysis::run() {
  show_title();
  open_files();
  file_.ext_records = 0;
  auto planner = [this](std::string_view line) { return plan_entry(line); };
  source_ = std::make_unique<DescriptionSource>(run_, *backup_, planner);

  std::string line;
  if (source_->next_line(line)) {
    switch (line_kind(line)) {
      case LineKind::kHeader:
        if (file_.first_fms_line.empty()) file_.first_fms_line = line;
        break;
      case LineKind::kExtended:
        take_extended_line(std::move(line));
        break;
      case LineKind::kMain:
        take_main_line(std::move(line), true);
        break;
    }
  }
  uint32_t line_number = 0;
  while (source_->next_line(line)) {
    run_.poll();
    ++line_number;
    if (line.size() != length_) stop_on_line_length(line_number);
    if (line_kind(line) == LineKind::kExtended) {
      take_extended_line(std::move(line));
    } else {
      take_main_line(std::move(line), false);
    }
  }
  // A backup that cannot be read to its end would lose the entries after the
  // failure.
  run_.check(backup_->result(), "Reading " + run_.fms.backup);
  // In the top layout the last main line takes the lines below it; in the
  // date layout lines after the last main line belong to no entry.
  if (held_) finish_entry(*std::move(held_), pending_);
  pending_.clear();
  source_.reset();

  show_totals();
  close_files();
}

void Analysis::show_title() {
  run_.log_detail("+", kAnalyzingFiles);
  console_.blank_lines(1);
  show_heading(console_, kAnalyzing, kFile);
  console_.set_colour(kYellow);
  name_column_ = console_.column() + 1;
}

void Analysis::open_files() {
  const FmsNames& names = run_.fms;
  backup_ = std::make_unique<LineReader>(run_.fs, names.backup);
  run_.check(backup_->result(), "Reading " + names.backup);
  run_.check(srt_.open(run_.fs, names.srt, OpenMode::kCreate, srt_record_length(length_)),
             "Writing " + names.srt);
  run_.check(ext_.open(run_.fs, names.ext, OpenMode::kCreate, ext_record_length(length_)),
             "Writing " + names.ext);
  // The work file lists the files found: without it no entry would be.
  run_.check(work_.open(run_.fs, run_.ffs.work_file, OpenMode::kRead,
                        record_layout(settings_).work_length()),
             "Reading " + run_.ffs.work_file);
}

void Analysis::close_files() {
  backup_->close();
  run_.check(srt_.close(), "Writing " + run_.fms.srt);
  run_.check(ext_.close(), "Writing " + run_.fms.ext);
  work_.close();
}

void Analysis::show_entry(const Entry& entry) {
  console_.set_column(name_column_);
  console_.write(std::string_view(entry.line).substr(0, std::min(kShownName, entry.line.size())));
  show_counter(console_, entry.number);
}

void Analysis::take_main_line(std::string line, bool first) {
  ++analysed_;
  Entry entry{std::move(line), analysed_, !first};
  if (top_layout_) {
    // The lines read so far belong to the held main line, or to none.
    if (held_) finish_entry(*std::move(held_), pending_);
    pending_.clear();
    held_ = std::move(entry);
    return;
  }
  std::vector<std::string> lines(std::make_move_iterator(pending_.rbegin()),
                                 std::make_move_iterator(pending_.rend()));
  pending_.clear();
  finish_entry(std::move(entry), lines);
}

// An entry keeps the first 199 lines of its description: in the date layout
// those nearest its main line, so there the topmost line gives way.
void Analysis::take_extended_line(std::string line) {
  if (pending_.size() >= kMaxEntryLines) {
    if (top_layout_) return;
    pending_.erase(pending_.begin());
  }
  pending_.push_back(std::move(line));
}

// Writes the entry's block of old extended lines (first line first), has the
// entry analysed, and writes its .SRT record.
void Analysis::finish_entry(Entry entry, const std::vector<std::string>& lines) {
  show_entry(entry);
  bool had_extended = !lines.empty();
  written_lines_ = 0;
  if (had_extended) {
    ++extended_;
    write_ext(entry.line, true);
    for (const std::string& l : lines) write_ext(l, false);
    written_lines_ = static_cast<uint32_t>(lines.size());
  }
  bool keep = had_extended && settings_.KEEPEXTENDED;
  if (entry.analyse && !keep && (settings_.GIF || settings_.fileid_set)) {
    analyse(entry.line, had_extended);
  }
  write_srt(entry.line, written_lines_, file_.ext_records - written_lines_);
  written_lines_ = 0;
}

void Analysis::analyse(std::string& line, bool had_extended) {
  std::optional<EntryPlan> plan = source_->plan(line);
  if (!plan) return;
  if (plan->gif) {
    add_gif_dimensions(line, plan->path);
  } else if (settings_.fileid_set) {
    add_archive_description(line, *plan, had_extended);
  }
  int column = console_.column();
  console_.write(std::string(kMarkWidth, ' '));
  console_.set_column(column);
}

// The work index is read on the first search.
std::optional<EntryPlan> Analysis::plan_entry(std::string_view line) {
  auto index = [this]() -> const WorkIndex& {
    if (!index_) {
      index_ = WorkIndex::of(run_, work_, record_layout(settings_).fms_number_offset());
    }
    return *index_;
  };
  return planner_.plan(line, index, [this] { run_.poll(); });
}

void Analysis::mark(std::string_view text) {
  int column = console_.column();
  console_.set_colour(kBlinkWhite);
  console_.write(text);
  console_.set_column(column);
  console_.set_colour(kYellow);
}

// An external archiver that needs a scratch directory when none can be made
// extracts nothing; the run says so once.
void Analysis::show_no_scratch(const std::string& program) {
  if (run_.no_scratch_shown) return;
  run_.no_scratch_shown = true;
  std::string message = "No scratch directory for " + program + "!  Its descriptions skipped";
  run_.log_always("!", message);
  console_.set_colour(kWhite);
  console_.blank_lines(1);
  console_.write_line(message);
  console_.set_colour(kYellow);
}

bool Analysis::add_gif_dimensions(std::string& line, const std::string& path) {
  mark(kGifMark);
  std::unique_ptr<File> gif;
  if (run_.fs.open(path, OpenMode::kRead, gif) != kOk) return false;
  std::string head(kGifHeadLength, '\0');
  size_t got = 0;
  int rc = gif->read_at(0, head.data(), head.size(), &got);
  gif->close();
  if (rc != kOk) return false;
  head.resize(got);
  std::optional<GifInfo> info = read_gif_info(head);
  if (!info) return false;
  const size_t d = widths_.description;
  std::string description = columns(line, kDescriptionColumn, d);
  line.replace(kDescriptionColumn - 1, d, fit(dimension_text(*info) + description, d));
  return true;
}

bool Analysis::add_archive_description(std::string& line, const EntryPlan& plan,
                                       bool had_extended) {
  ArchiveProbe probe = source_->probe(plan);
  if (!probe.no_scratch_for.empty()) show_no_scratch(probe.no_scratch_for);
  if (!probe.holds_member) return false;
  mark(settings_.FILEID);
  // No file, or an empty one: the entry stays as it is.
  if (!probe.description) return false;
  const std::vector<std::string>& raw_lines = *probe.description;
  DescriptionFile description(wrap_);
  for (const std::string& raw : raw_lines) description.add_line(raw);

  const size_t d = widths_.description;
  if (!description.description().empty()) {
    line.replace(kDescriptionColumn - 1, d, fit(description.description(), d));
  }
  std::vector<std::string> lines = description.finish();
  write_ext(line, true);
  written_lines_ = 0;
  for (const std::string& text : lines) {
    if (text.empty()) continue;
    write_ext(make_extended_line(text, widths_, static_cast<size_t>(wrap_), length_), false);
    ++written_lines_;
  }
  if (!had_extended && written_lines_ > 0) ++extended_;
  return true;
}

void Analysis::write_srt(std::string_view line, uint32_t count, uint32_t pointer) {
  ++srt_records_;
  std::string fitted;
  if (line.size() != length_) line = fitted = fit(line, length_);
  run_.check(srt_.write(srt_records_, make_srt_record(line, count, pointer)), "Writing ",
             run_.fms.srt);
}

uint32_t Analysis::write_ext(std::string_view line, bool head) {
  if (file_.ext_records >= kMaxExtRecord) {
    run_.fatal("Writing " + run_.fms.ext + " (more than 999999 records)", kGeneralFailure);
  }
  uint32_t n = ++file_.ext_records;
  std::string fitted;
  if (line.size() != length_) line = fitted = fit(line, length_);
  run_.check(ext_.write(n, make_ext_record(line, head ? n : 0)), "Writing ", run_.fms.ext);
  return n;
}

void Analysis::show_totals() {
  int column = console_.column();
  run_.log_detail(":", digits(analysed_) + " " + std::string(kFilesAnalyzed));
  console_.set_colour(kWhite);
  console_.write_line(kFilesAnalyzed);
  if (extended_ > 0) {
    run_.log_detail(":", digits(extended_) + std::string(kFilesExtended));
    console_.set_colour(kYellow);
    show_counter(console_, extended_);
    console_.set_colour(kWhite);
    console_.set_column(column);
    console_.write_line(kFilesExtended.substr(1));
  }
}

void Analysis::stop_on_line_length(uint32_t line_number) {
  std::string message = line_length_message(line_number, file_.line_length);
  run_.log_always("!", message);
  console_.set_colour(kWhite);
  console_.blank_lines(2);
  console_.write_line(message);
  // Standard error too, with the file: cron may discard the screen.
  run_.terminal.write_error_line(run_.current_fms + ": " + message);
  backup_->close();
  srt_.close();
  ext_.close();
  work_.close();
  // The FMS file and the listing go back to what they were; the backups stay.
  run_.stop(1, Run::PutBack::kListing);
}

}  // namespace

std::string make_extended_line(std::string_view text, const FmsWidths& widths, size_t wrap,
                               size_t line_length) {
  std::string line = "  ";
  line += text.substr(0, std::min(wrap, text.size()));
  line = fit(line, 33 + widths.description);
  line += dotted(widths.extra);
  line += dotted(widths.category);
  return fit(line, line_length);
}

std::string line_length_message(uint32_t line_number, int line_length) {
  return "Line #" + std::to_string(line_number) + " not " + std::to_string(line_length) +
         " characters long!  Aborting...";
}

void report_missing_archivers(Run& run) {
  const Settings& s = run.settings;
  if (!s.fileid_set || s.FILEID.empty()) return;
  const std::pair<std::string_view, const std::string*> commands[] = {
      {"ZIPCOMMAND", &s.ZIPCOMMAND}, {"ARCCOMMAND", &s.ARCCOMMAND}, {"PAKCOMMAND", &s.PAKCOMMAND}};
  for (const auto& [keyword, command] : commands) {
    std::string program = parse_command_line(*command).program;
    if (program.empty() || run.runner.can_find(program)) continue;
    if (!run.first_report(std::string(keyword) + " " + program)) continue;
    std::string message = "Unable to Find " + program + " (" + std::string(keyword) + ")!";
    run.log_always("!", message);
    int foreground = run.console.foreground();
    run.console.blank_lines(1);  // a line of its own
    run.console.set_colour(kWhite);
    run.console.write_line(message);
    run.console.set_colour(foreground);
  }
}

void analyse_fms_file(Run& run, FmsFile& file) {
  report_missing_archivers(run);
  Analysis analysis(run, file);
  analysis.run();
}

}  // namespace kobrix
