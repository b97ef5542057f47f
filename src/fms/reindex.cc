// Directory re-indexing: every work record of a file that an FMS file lists
// gets that FMS file's number; the last FMS file that lists a name wins.
#include <string>

#include "ffs/ffs_records.h"
#include "fms/fms_format.h"
#include "fms/fms_phases.h"
#include "fms/fms_records.h"
#include "fms/name_search.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {

void reindex_directories_phase(Run& run) {
  const Settings& s = run.settings;
  if (s.FMSFILE.size() < 2 || s.FMSFILE[0].empty()) return;

  Console& con = run.console;
  run.log_detail("+", "ReIndexing " + s.NAMEFILE);
  con.set_colour(kBrown);
  con.blank_lines(1);
  con.write("ReIndexing ");
  con.set_colour(kLightCyan);
  con.write(s.NAMEFILE);
  con.set_colour(kYellow);

  RecordLayout layout = record_layout(s);
  RecordFile work_file;
  run.check(work_file.open(run.fs, run.ffs.work_file, OpenMode::kReadWrite, layout.work_length()),
            "Writing " + run.ffs.work_file);
  uint32_t work_count = work_file.count();
  NameTable names = read_names(run, work_file);
  auto poll = [&run] { run.poll(); };

  uint32_t processed = 0;
  std::string line, record;
  for (size_t i = 1; i <= s.FMSFILE.size(); ++i) {
    if (s.FMSFILE[i - 1].empty()) continue;
    LineReader lines(run.fs, s.FMSFILE[i - 1]);
    if (!lines.ok()) continue;
    std::string number = zero_padded(i, kFmsNumberWidth);
    for (;;) {
      run.poll();
      if (!lines.next(line)) break;
      if (line_kind(line) != LineKind::kMain) continue;
      ++processed;
      con.set_column(50);
      con.write_number(processed);
      uint32_t r = name_search(names, line, NameSearch::kReindexing, run.tab_record, poll);
      if (r == 0 || !work_file.read(r, record) || record.size() < layout.work_length()) continue;
      record.replace(layout.fms_number_offset(), kFmsNumberWidth, number);
      run.check(work_file.write(r, record), "Writing " + run.ffs.work_file);
    }
  }
  run.check(work_file.close(), "Writing " + run.ffs.work_file);

  run.log_detail(":", std::to_string(work_count) + " Files ReIndexed");
  con.set_colour(kWhite);
  con.write_line("Files ReIndexed");
  con.blank_lines(1);
}

}  // namespace kobrix
