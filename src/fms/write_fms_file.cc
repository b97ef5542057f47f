/*
 * Builds the new FMS file from the merged work file. Writer::run first saves any lines the board
 * added to the current file since its backup, then opens the output and the merged file and writes
 * the carried header. It then takes one of two paths: the extending path when an old .EXT file
 * with records exists, else the plain path. Both read the merged records in order, pass each main
 * line through write() to re-cut it from the widths of the file's line length to the configured
 * ones, and show each name with a counter on the console. After the output is closed, the saved
 * lines are appended and the working files deleted.
 */
#include "fms/write_fms_file.h"

#include <memory>
#include <string>
#include <vector>

#include "core/screens.h"
#include "fms/fms_format.h"
#include "fms/fms_records.h"
#include "fms/name_search.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {

namespace {

class Writer {
 public:
  Writer(Run& run, FmsFile& file)
      : run_(run),
        file_(file),
        from_(widths_for_line_length(run.settings, file.line_length)),
        to_(configured_widths(run.settings)) {}

  void run();

 private:
  void write(std::string_view line, LineKind kind);
  void extending(uint32_t count);
  void plain(uint32_t count);
  int start_names(std::string_view title);
  std::vector<std::string> extended_lines(uint32_t head);
  void finish_count(uint32_t n, std::string_view label);

  Run& run_;
  FmsFile& file_;
  FmsWidths from_, to_;
  RecordFile out_, merged_, ext_;
  NameTable ext_names_{kNameField};
  // Number of the last output record written; write() increments it first, so lines are numbered
  // from 1.
  uint32_t written_ = 0;
  std::string record_;
  std::string line_;  // the line being written
};

void Writer::write(std::string_view line, LineKind kind) {
  recut_line_into(line_, line, kind, from_, to_);
  // The output was opened with a record length of the configured line length plus 2, which leaves
  // room for this CR LF.
  line_ += "\r\n";
  run_.check(out_.write(++written_, line_), "Writing ", file_.name);
}

// Shows `title` "FILE" and returns the name column.
int Writer::start_names(std::string_view title) {
  Console& con = run_.console;
  show_heading(con, title, "FILE");
  con.set_colour(kYellow);
  // One past the cursor after the heading, where every name is then written.
  return con.column() + 1;
}

void Writer::finish_count(uint32_t n, std::string_view label) {
  run_.log_detail(":", std::to_string(n) + " " + std::string(label));
  run_.console.set_colour(kWhite);
  run_.console.set_column(after_counter(n));
  run_.console.write(label);  // the line stays open
}

// The lines that follow the block head `head` and begin with a blank.
std::vector<std::string> Writer::extended_lines(uint32_t head) {
  std::vector<std::string> lines;
  std::string record;
  // Collects lines until kMaxEntryLines are held, a record does not begin with a blank (the next
  // block head), or a read fails. read_status is checked after the loop, so a failed read is
  // reported rather than taken as the end of the block.
  for (uint32_t r = head + 1; lines.size() < kMaxEntryLines; ++r) {
    run_.poll();
    if (!ext_.read(r, record) || record.empty() || record[0] != ' ') break;
    lines.push_back(
        record.substr(0, std::min(record.size(), static_cast<size_t>(file_.line_length))));
  }
  run_.check(ext_.read_status(), "Reading ", run_.fms.ext);
  return lines;
}

void Writer::extending(uint32_t count) {
  Console& con = run_.console;
  run_.log_detail("+", "Extending Files");
  show_heading(con, "Extending ", file_.name);
  con.write_line();
  con.blank_lines(1);
  int name_column = start_names("Extending ");

  ext_names_ = read_names(run_, ext_, run_.fms.ext, kNameField);
  // A non-empty fms_format selects the layout with extended lines below the main line; an empty
  // one puts them above.
  bool top = !run_.fms_format.empty();
  int limit = run_.settings.MAXEXTENDEDLINES;
  uint32_t extended = 0;
  for (uint32_t r = 1; r <= count; ++r) {
    run_.poll();
    if (!merged_.read(r, record_)) run_.check(read_failure(merged_), "Reading ", run_.fms.wrk);
    SrtFields entry = read_srt_record(record_, from_.line_length());
    std::string name = columns(entry.line, 1, kNameField);
    con.set_column(name_column);
    con.write(name);
    std::vector<std::string> lines;
    if (entry.count > 0) {
      run_.poll();
      // Only entries with a count look up a block: first_from searches for a head with this name
      // from the record the entry points at; 0 means none was found.
      uint32_t head = ext_names_.first_from(name, entry.pointer);
      if (head != 0) {
        ++extended;
        con.set_column(kCounterColumn);
        con.write(number_to_text(extended));
        lines = extended_lines(head);
      }
    }
    size_t n = lines.size();
    if (!top) {
      for (size_t v = n; v >= 1; --v) {
        if (static_cast<int>(v) <= limit) write(lines[v - 1], LineKind::kExtended);
      }
    }
    write(entry.line, LineKind::kMain);
    if (top) {
      for (size_t v = 1; v <= n && static_cast<int>(v) <= limit; ++v)
        write(lines[v - 1], LineKind::kExtended);
    }
  }
  // The count is of entries that found a block, not of lines.
  finish_count(extended, "Files Extended");
}

void Writer::plain(uint32_t count) {
  Console& con = run_.console;
  run_.log_detail("+", "Building " + file_.name);
  show_heading(con, "Building ", file_.name);
  con.write_line();
  run_.log_detail("+", "Adding Files");
  con.blank_lines(1);
  int name_column = start_names("Adding ");
  for (uint32_t r = 1; r <= count; ++r) {
    run_.poll();
    if (!merged_.read(r, record_)) run_.check(read_failure(merged_), "Reading ", run_.fms.wrk);
    SrtFields entry = read_srt_record(record_, from_.line_length());
    con.set_column(name_column);
    con.write(columns(entry.line, 1, kNameField));
    con.set_column(kCounterColumn);
    con.write(number_to_text(r));
    write(entry.line, LineKind::kMain);
  }
  finish_count(count, "Total Files");
}

void Writer::run() {
  const FmsNames& names = run_.fms;
  // Lines the board appended to the FMS file during the run (an upload), or
  // a file of its name the board started when there was none: they are kept
  // at the end of the new file, as the board would have appended them, and
  // the next run takes them in as usual. Anything else in the file is the
  // run's own old version, which the backup holds.
  std::string appended;
  // A negative backup_size means no file existed at backup time, so all of it is kept. Otherwise
  // only the tail past backup_size is kept, and only when the backup still has exactly that many
  // bytes and they match the start of the current file. For example, a 1000-byte backup and a
  // 1080-byte file sharing those 1000 bytes keep the last 80.
  if (file_.backed_up && run_.file_exists(file_.name)) {
    std::string now;
    run_.check(read_whole_file(run_.fs, file_.name, now), "Reading " + file_.name);
    if (file_.backup_size < 0) {
      appended = std::move(now);
    } else if (static_cast<int64_t>(now.size()) > file_.backup_size) {
      std::string old;
      run_.check(read_whole_file(run_.fs, names.backup, old), "Reading " + names.backup);
      auto size = static_cast<size_t>(file_.backup_size);
      if (old.size() == size && now.compare(0, size, old) == 0) appended = now.substr(size);
    }
    // Ends the kept text with CR LF, so a line added later starts on a line of its own.
    if (!appended.empty() && !appended.ends_with("\r\n")) appended += "\r\n";
  }
  run_.check(out_.open(run_.fs, file_.name, OpenMode::kCreate, to_.line_length() + 2),
             "Writing " + file_.name);
  run_.check(merged_.open(run_.fs, names.wrk, OpenMode::kRead, from_.line_length() + 12),
             "Reading " + names.wrk);
  uint32_t count = merged_.count();

  if (!file_.header.empty()) write(file_.header, LineKind::kHeader);

  bool extend = false;
  if (file_.has_old) {
    // No .EXT file: no extended lines; one that cannot be opened stops the run.
    int rc = ext_.open(run_.fs, names.ext, OpenMode::kRead, ext_record_length(file_.line_length));
    // A missing .EXT file means plain copying; any other failure stops the run through check. An
    // empty .EXT file also takes the plain path.
    if (rc != kFileNotFound) run_.check(rc, "Reading ", names.ext);
    extend = rc == kOk && ext_.count() > 0;
  }
  if (extend) {
    extending(count);
  } else {
    plain(count);
  }

  merged_.close();
  ext_.close();
  run_.check(out_.close(), "Writing " + file_.name);
  // Appended only after out_ is closed, so these bytes land after every line written above.
  if (!appended.empty()) {
    std::unique_ptr<File> out;
    run_.check(run_.fs.open(file_.name, OpenMode::kAppend, out), "Writing " + file_.name);
    int rc = out->write_at(out->size(), appended.data(), appended.size());
    int closed = out->close();
    // A write failure is reported before a close failure, and the file is closed either way.
    run_.check(rc != kOk ? rc : closed, "Writing " + file_.name);
    run_.log_always("!", "Lines Added During the Run Kept in " + file_.name);
  }
  // Names that are empty or not present are skipped, and the result of each delete is not checked.
  for (const std::string* name : {&names.srt, &names.wrk, &names.ext}) {
    if (!name->empty() && run_.fs.exists(*name) == kOk) run_.fs.delete_file(*name);
  }
  file_.ext_records = 0;
  run_.console.blank_lines(1);
}

}  // namespace

void write_fms_file(Run& run, FmsFile& file) {
  Writer(run, file).run();
}

}  // namespace kobrix
