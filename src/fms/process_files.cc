/*
 * Builds one FMS file's merged-entry file from the work records that carry that file's number,
 * visited through a shared WorkIndex. Merge::run opens the files, then turns each record into an
 * Entry whose fields start from the work record and the settings. When an old .SRT copy exists,
 * the next .SRT record with the same name, searched only after the last match, supplies the
 * description, extra, category, count and pointer, and may restore the old date. Each entry is
 * written as the next merged record and, with FMSALPHA, handed to the listing together with
 * extended lines read lazily from the extension file.
 */
#include "fms/process_files.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/screens.h"
#include "ffs/ffs_records.h"
#include "fms/alpha_listing.h"
#include "fms/fms_dates.h"
#include "fms/fms_records.h"
#include "fms/name_search.h"
#include "fms/work_index.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {

namespace {

// Heading text shown before the per-file counter.
constexpr std::string_view kProcessing = "Processing ";
constexpr std::string_view kUnknownExtra = "00000";

// One entry of the merged-entry file, field by field in the old widths.
struct Entry {
  std::string name, size, date, description, extra, category;
  // count and pointer come from the matched .SRT record and stay 0 for a new entry.
  uint32_t count = 0;
  uint32_t pointer = 0;
  // The main line, written over `out`.
  void line_into(std::string& out) const {
    out.clear();
    for (const std::string* field : {&name, &size, &date, &description, &extra, &category})
      out += *field;
  }
};

// Used once for each FMS file through process_files; run() opens and closes every file itself.
class Merge {
 public:
  Merge(Run& run, const FmsFile& file)
      : run_(run),
        s_(run.settings),
        file_(file),
        widths_(widths_for_line_length(s_, file.line_length)),
        layout_(record_layout(s_)),
        listing_(run, widths_) {}

  void run();

 private:
  void open_files();
  Entry entry_from(std::string_view work);
  void match(Entry& entry, uint32_t r);
  std::vector<std::string> extended_lines(const Entry& entry);
  void write(const Entry& entry);

  Run& run_;
  const Settings& s_;
  const FmsFile& file_;
  FmsWidths widths_;
  RecordLayout layout_;
  AlphaListing listing_;
  bool alpha_ = false;

  RecordFile work_, srt_, ext_, merged_;
  bool has_srt_ = false;
  // Stays empty unless open_files reads the .SRT copy, so a missing copy matches no name.
  NameTable srt_names_{kNameField};
  // Read on the first entry that needs extended lines, then reused for the rest of the pass.
  std::optional<NameTable> ext_names_;
  // Number of the last merged record written; write() pre-increments it, so records are numbered
  // from 1.
  uint32_t merged_count_ = 0;

  DateTime today_;
  int today_day_ = 0;
  // Day of the current work record's date. entry_from sets it only when FMSDATE is not "."; match
  // reads it only when FMSDATE is empty.
  int file_day_ = 0;
  std::string today_date_;
  std::string line_, record_;  // kept from one entry to the next
  Entry unknown_;              // the fields a new entry gets
};

void Merge::open_files() {
  const FmsNames& names = run_.fms;
  run_.check(work_.open(run_.fs, run_.ffs.work_file, OpenMode::kRead, layout_.work_length()),
             "Reading " + run_.ffs.work_file);
  // A merged record is the main line plus 12 bytes: the 4-digit count, the 6-digit pointer and CR
  // LF.
  run_.check(merged_.open(run_.fs, names.wrk, OpenMode::kCreate, widths_.line_length() + 12),
             "Writing " + names.wrk);
  // has_srt_ is set even when the copy turns out to be missing. Such a run still searches (and
  // never matches), and it lists no entry as new.
  if (file_.has_old && !names.srt.empty()) {
    // A .SRT copy that the analysis did not leave reads as empty; one that
    // is there but cannot be opened stops the run.
    has_srt_ = true;
    int rc = srt_.open(run_.fs, names.srt, OpenMode::kRead, srt_record_length(file_.line_length));
    if (rc == kOk) {
      srt_names_ = read_names(run_, srt_, run_.fms.srt, kNameField);
    } else if (rc != kFileNotFound) {
      run_.fatal("Reading " + names.srt, rc);
    }
  }
}

Entry Merge::entry_from(std::string_view work) {
  Entry e;
  // The name is trimmed, then padded to the 13-column name field of the main line.
  e.name = fit(trim(work.substr(0, kEntryNameWidth)), kNameField);
  uint32_t location = location_of(work);
  std::string directory;
  // location counts from 1; 0 or a number past the location list leaves directory empty.
  if (location >= 1 && location <= run_.locations.size())
    directory = trim(run_.locations[location - 1]);

  std::string size = trim(columns(work, layout_.size_offset() + 1, kSizeWidth));
  // A missing file's placeholder has neither directory nor size; a file
  // without a location (a directory too long for the index) has its size.
  if (!s_.FMSMISSING.empty() && directory.empty() && size.empty()) {
    size = s_.FMSMISSING.substr(0, kSizeField);
  }
  e.size = size_field(size);

  std::string work_date = columns(work, layout_.date_offset() + 1, kDateWidth);
  // With FMSDATE "." the file's own date is kept. With any other value the entry starts with
  // today's date, and match may put the old date back when FMSDATE is empty.
  if (s_.FMSDATE == ".") {
    e.date = file_date_field(work_date, s_.DATESEPARATOR);
  } else {
    e.date = today_date_;
    file_day_ = day_number(work_date);
  }
  // Every entry starts with the settings' description, extra and category; match overwrites them
  // for a matched entry.
  e.description = unknown_.description;
  e.extra = unknown_.extra;
  e.category = unknown_.category;
  return e;
}

std::vector<std::string> Merge::extended_lines(const Entry& entry) {
  std::vector<std::string> lines;
  // The extension file is opened on first need. When it does not exist, each call returns no lines
  // and the open is tried again on the next call.
  if (!ext_.is_open()) {
    int rc =
        ext_.open(run_.fs, run_.fms.ext, OpenMode::kRead, ext_record_length(file_.line_length));
    if (rc == kFileNotFound) return lines;
    run_.check(rc, "Reading ", run_.fms.ext);
  }
  if (!ext_names_) ext_names_ = read_names(run_, ext_, run_.fms.ext, kNameField);
  run_.poll();
  // The head is the first extension record, numbered from the entry's pointer on, that carries the
  // entry's name; the extended lines are the records that follow it. With pointer 1 in the listing
  // test, the head is record 1 and the lines start at record 2.
  uint32_t head = ext_names_->first_from(entry.name, entry.pointer);
  if (head == 0) return lines;
  std::string record;
  for (uint32_t j = 1; j <= entry.count && lines.size() < kMaxEntryLines; ++j) {
    run_.poll();
    // A failed read ends the lines early; read_status then decides whether the failure is
    // reported.
    if (!ext_.read(head + j, record)) break;
    lines.push_back(
        record.substr(0, std::min(record.size(), static_cast<size_t>(file_.line_length))));
  }
  run_.check(ext_.read_status(), "Reading ", run_.fms.ext);
  return lines;
}

void Merge::match(Entry& entry, uint32_t r) {
  std::string_view record;
  if (!srt_.view(r, record)) run_.check(read_failure(srt_), "Reading ", run_.fms.srt);
  SrtFields old = read_srt_record(record, file_.line_length);
  // The extra field follows the description and the category follows the extra, all at this FMS
  // file's widths.
  size_t extra_column = kDescriptionColumn + widths_.description;
  entry.description = columns(old.line, kDescriptionColumn, widths_.description);
  entry.extra = columns(old.line, extra_column, widths_.extra);
  entry.category =
      changed_category(s_, columns(old.line, extra_column + widths_.extra, widths_.category));
  entry.count = old.count;
  entry.pointer = old.pointer;

  // Only with FMSDATE empty is the date decided again: today's date when the file's day is after
  // the old entry's and not after today, otherwise the old date. With today 06-15-95 and an old
  // date of 05-01-95, a file dated 06/01/95 gets 06-15-95, and one dated 07/01/95 keeps 05-01-95.
  if (s_.FMSDATE.empty()) {
    std::string old_date = columns(old.line, kNameField + kSizeField + 1, kDateField);
    bool newer = file_day_ > day_number(old_date) && file_day_ <= today_day_;
    entry.date = newer ? today_date_ : old_date;
  }

  if (alpha_) {
    std::vector<std::string> lines;
    // Extended lines are fetched only for an entry that has some, so the extension file is opened
    // only then.
    if (entry.count > 0) lines = extended_lines(entry);
    entry.line_into(line_);
    listing_.add_matched(line_, lines);
  }
}

void Merge::write(const Entry& entry) {
  entry.line_into(line_);
  record_ = make_srt_record(line_, entry.count, entry.pointer);
  run_.check(merged_.write(++merged_count_, record_), "Writing ", run_.fms.wrk);
}

void Merge::run() {
  Console& con = run_.console;
  run_.log_detail("+", "Processing Files");
  con.blank_lines(1);
  show_heading(con, kProcessing, "FILE");
  con.set_colour(kYellow);
  // Each entry's name is written one column after the end of the heading, over the previous one.
  int name_column = con.column() + 1;

  today_ = run_.clock.now();
  today_day_ = day_number(today_);
  today_date_ = today_date_field(today_, s_.DATESEPARATOR);
  alpha_ = !s_.FMSALPHA.empty();
  unknown_.description = fit(s_.UNKNOWNDESC, widths_.description);
  unknown_.extra = fit(kUnknownExtra, widths_.extra);
  unknown_.category = fit(s_.FMSCATCODE, widths_.category);

  open_files();
  if (alpha_) listing_.open();

  uint32_t processed = 0;
  // The .SRT search resumes after the last match, so each old line is used at most once, and a
  // name that sorts before the last match is not found again.
  uint32_t resume = 1;
  std::string previous;
  bool have_previous = false;
  std::shared_ptr<const WorkIndex> index = WorkIndex::of(run_, work_, layout_.fms_number_offset());
  std::string name;
  // Only this FMS file's records are looked at: a record of another is passed
  // over whatever its name, and leaves the previous name as it was.
  for (uint32_t i : index->records_of(static_cast<uint32_t>(file_.number))) {
    run_.poll();
    std::string_view work = index->record(i);
    // Names are compared by their raw first 12 bytes, padded with blanks, so a name repeated on
    // consecutive records of this file yields only one entry.
    name.assign(work.substr(0, std::min(work.size(), kEntryNameWidth)));
    name.resize(kEntryNameWidth, ' ');
    if (have_previous && name == previous) continue;
    ++processed;
    previous = name;
    have_previous = true;

    Entry entry = entry_from(work);
    con.set_column(name_column);
    con.write(entry.name);  // the name cut or padded to its field
    con.set_column(kCounterColumn);
    con.write(number_to_text(processed));

    // Without an old copy, every entry is new and goes to the listing as new. With one, an
    // unmatched entry is written to the merged file but not listed.
    if (!has_srt_) {
      if (alpha_) {
        entry.line_into(line_);
        listing_.add_new(line_);
      }
    } else {
      run_.poll();
      uint32_t r = srt_names_.first_from(entry.name, resume);
      if (r != 0) {
        match(entry, r);
        resume = r + 1;
      }
    }
    write(entry);
  }

  work_.close();
  srt_.close();
  ext_.close();
  run_.check(merged_.close(), "Writing " + run_.fms.wrk);
  listing_.close();

  run_.log_detail(":", digits(processed) + " Files Processed");
  con.set_colour(kWhite);
  con.set_column(after_counter(processed));
  con.write("Files Processed");  // the line stays open
}

}  // namespace

// A text of up to 7 characters is right-aligned in 8 columns plus a blank ("123" gives five
// blanks, 123 and a blank). A longer text is fitted to 9 columns, so "12345678" gets one trailing
// blank and "1234567890" loses its last byte.
std::string size_field(std::string_view size_text) {
  if (size_text.size() <= 7)
    return std::string(8 - size_text.size(), ' ') + std::string(size_text) + " ";
  return fit(size_text, kSizeField);
}

// With the pairs 00→777, 001→002 and 001→003, a field "001" becomes "002": "00" is not equal to
// the whole field, and the later 001 pair is never reached.
std::string changed_category(const Settings& s, const std::string& category) {
  for (const auto& [from, to] : s.CATEGORYCHANGE) {
    if (category == from) return fit(to, category.size());
  }
  return category;
}

void process_files(Run& run, const FmsFile& file) {
  Merge(run, file).run();
}

}  // namespace kobrix
