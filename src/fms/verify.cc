// Verification of the first FMS file against the name file: entries whose
// file is gone become missing-file placeholders at the end of the work file,
// which is then sorted again.
#include <memory>
#include <string>
#include <unordered_set>

#include "core/screens.h"
#include "ffs/ffs_records.h"
#include "fms/fms_format.h"
#include "fms/fms_phases.h"
#include "fms/name_search.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {

namespace {

// A work record for a file that is listed but not found: the name, blank
// location, date-added, size and date, CD-ROM flag "F", FMS-file number "001".
std::string placeholder(const RecordLayout& layout, std::string_view name) {
  return make_work_record(layout, fit(name, layout.name_part()), "", "", 'F');
}

void re_sort(Run& run) {
  const Settings& s = run.settings;
  Console& con = run.console;
  run.log_detail("+", "Re-Sorting " + s.NAMEFILE);
  con.blank_lines(1);
  show_heading(con, "Re-Sorting ", s.NAMEFILE);
  con.write_line();
  con.set_colour(kLightGrey, kBlack);
  con.blank_lines(1);
  run.run_sorter(run.ffs.work_file, s.ALPHASORT);
  con.blank_lines(2);
}

}  // namespace

void verify_phase(Run& run) {
  const Settings& s = run.settings;
  if (s.FMSFILE.empty() || s.FMSFILE[0].empty()) return;
  const std::string& fms = s.FMSFILE[0];
  if (s.FMSMISSING.empty() || run.tab_record.size() < 72 || !run.file_exists(fms)) return;

  RecordLayout layout = record_layout(s);
  RecordFile name_file, work_file;
  run.check(name_file.open(run.fs, s.NAMEFILE, OpenMode::kRead, layout.name_length),
            "Reading " + s.NAMEFILE);
  ++run.work_file_version;
  run.check(work_file.open(run.fs, run.ffs.work_file, OpenMode::kReadWrite, layout.work_length()),
            "Writing " + run.ffs.work_file);
  LineReader lines(run.fs, fms);
  run.check(lines.result(), "Reading " + fms);
  {
    std::unique_ptr<File> f;
    run.check(run.fs.open(fms, OpenMode::kRead, f), "Reading " + fms);
    if (f->size() <= 2) return;
  }

  Console& con = run.console;
  run.log_detail("+", "Verifying Files");
  con.blank_lines(1);
  show_heading(con, "Verifying ", "FILE");
  con.set_colour(kYellow);
  int name_column = con.column() + 1;

  NameTable names = read_names(run, name_file, s.NAMEFILE);
  uint32_t work_count = work_file.count();
  // Files found in a directory too long for the index are in the work file
  // without a location and not in the name file: they are there all the same.
  std::unordered_set<std::string> unindexed;
  for (uint32_t r = 1; r <= work_count; ++r) {
    std::string_view record;
    if (!work_file.view(r, record))
      run.check(read_failure(work_file), "Reading ", run.ffs.work_file);
    if (location_of(record) == 0) {
      unindexed.insert(trim(record.substr(0, std::min(record.size(), kEntryNameWidth))));
    }
  }
  uint32_t verified = 0;
  uint32_t missing = 0;
  auto poll = [&run] { run.poll(); };
  std::string line;
  for (;;) {
    run.poll();
    if (!lines.next(line)) break;
    if (line_kind(line) != LineKind::kMain) continue;
    std::string name = fit(line.substr(0, std::min(line.size(), kEntryNameWidth)), kEntryNameWidth);
    con.set_column(name_column);
    con.write(name);
    if (name_search(names, line, NameSearch::kVerification, run.tab_record, poll) != 0 ||
        (!unindexed.empty() && unindexed.contains(trim(name)))) {
      ++verified;
      show_counter(con, verified);
      con.write(std::string(7, ' '));
    } else {
      run.log_detail("!", strip_trailing(name, ' ') + " Missing");
      ++missing;
      // " MISSING" begins on the blank after the count.
      con.set_column(after_counter(verified) - 1);
      con.set_colour(kBlinkWhite);
      con.write(" MISSING");
      con.set_colour(kYellow, kBlack);
      run.check(work_file.write(++work_count, placeholder(layout, name)), "Writing ",
                run.ffs.work_file);
    }
  }
  // A listing that cannot be read to its end would leave its last entries
  // unverified, and so dropped from it.
  run.check(lines.result(), "Reading " + fms);
  lines.close();
  name_file.close();
  run.check(work_file.close(), "Writing " + run.ffs.work_file);

  run.log_detail(":", std::to_string(verified) + " Files Verified");
  con.set_colour(kWhite);
  con.set_column(after_counter(verified));
  con.write_line("Files Verified");
  if (missing > 0) {
    run.log_detail("!", std::to_string(missing) + " Files Missing");
    con.set_colour(kYellow);
    show_counter(con, missing);
    con.set_colour(kWhite);
    con.set_column(after_counter(missing));
    con.write_line("Files Missing");
    re_sort(run);
  }
}

}  // namespace kobrix
