// Directory re-indexing: every work record of a file that an FMS file lists
// gets that FMS file's number; the last FMS file that lists a name wins.
#include <string>
#include <vector>

#include "core/screens.h"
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
  con.blank_lines(1);
  show_heading(con, "ReIndexing ", s.NAMEFILE);
  con.set_colour(kYellow);

  RecordLayout layout = record_layout(s);
  RecordFile work_file;
  ++run.work_file_version;
  run.check(work_file.open(run.fs, run.ffs.work_file, OpenMode::kReadWrite, layout.work_length()),
            "Writing " + run.ffs.work_file);
  uint32_t work_count = work_file.count();
  NameTable names = read_names(run, work_file, run.ffs.work_file);
  auto poll = [&run] { run.poll(); };

  // The number each record gets (its FMS file's place; 0: unchanged). The
  // records are rewritten in one pass at the end, in order.
  std::vector<size_t> numbers(static_cast<size_t>(work_count) + 1, 0);
  uint32_t processed = 0;
  std::string line;
  for (size_t i = 1; i <= s.FMSFILE.size(); ++i) {
    if (s.FMSFILE[i - 1].empty()) continue;
    LineReader lines(run.fs, s.FMSFILE[i - 1]);
    if (lines.result() == kFileNotFound) continue;
    for (;;) {
      run.poll();
      if (!lines.next(line)) break;
      if (line_kind(line) != LineKind::kMain) continue;
      ++processed;
      show_counter(con, processed);
      uint32_t r = name_search(names, line, NameSearch::kReindexing, run.tab_record, poll);
      if (r != 0 && r <= work_count) numbers[r] = i;
    }
    run.check(lines.result(), "Reading " + s.FMSFILE[i - 1]);
  }
  // Records between changed ones are written back as they are, so that the
  // writes go out in large blocks.
  uint32_t first = 1;
  while (first <= work_count && numbers[first] == 0) ++first;
  uint32_t last = work_count;
  while (last > first && numbers[last] == 0) --last;
  std::string record;
  for (uint32_t r = first; r <= last; ++r) {
    if (!work_file.read(r, record))
      run.check(read_failure(work_file), "Reading ", run.ffs.work_file);
    // A short last record is left as it is.
    if (record.size() < layout.work_length()) continue;
    if (numbers[r] != 0) {
      record.replace(layout.fms_number_offset(), kFmsNumberWidth,
                     zero_padded(numbers[r], kFmsNumberWidth));
    }
    run.check(work_file.write(r, record), "Writing ", run.ffs.work_file);
  }
  run.check(work_file.close(), "Writing " + run.ffs.work_file);

  run.log_detail(":", std::to_string(work_count) + " Files ReIndexed");
  con.set_colour(kWhite);
  con.write_line("Files ReIndexed");
  con.blank_lines(1);
}

}  // namespace kobrix
