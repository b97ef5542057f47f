// The tab file, then, in RFM style, the re-indexing that carries each file's
// date-added field over from the previous name file.
#include "core/screens.h"
#include "ffs/backup_index.h"
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "ffs/tab_file.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

constexpr std::string_view kCreating = "Creating ";
constexpr std::string_view kFilesProcessed = "Files Processed";
constexpr std::string_view kReIndexing = "ReIndexing ";
constexpr std::string_view kFilesReIndexed = "Files ReIndexed";

void make_tab_file(Run& run) {
  const Settings& settings = run.settings;
  Console& console = run.console;
  run.log_detail("+", std::string(kCreating) + settings.TABFILE);
  show_heading(console, kCreating, settings.TABFILE);

  TabSlots slots{};
  uint32_t lines = 0;
  console.set_colour(kYellow);
  int counter_column = settings.TABFILE.size() < 30 ? kCounterColumn : console.column() + 1;
  // Record by record: the name file's lines, also where a date-added byte
  // happens to be a line end.
  RecordFile names;
  int rc =
      names.open(run.fs, settings.NAMEFILE, OpenMode::kRead, record_layout(settings).name_length);
  if (rc == kOk) {
    uint32_t count = names.count();
    std::string record;
    while (lines < count) {
      if (!names.read(lines + 1, record))
        run.check(read_failure(names), "Reading ", settings.NAMEFILE);
      run.poll();
      ++lines;
      console.set_column(counter_column);
      console.write_number(lines);
      if (!record.empty()) note_tab_line(slots, record[0], lines);
    }
    names.close();
  } else if (rc != kFileNotFound) {
    // A name file that is there but cannot be read would give a tab file
    // that hides every file.
    run.fatal("Reading " + settings.NAMEFILE, rc);
  }
  fill_tab_slots(slots);

  std::string record = encode_tab_record(slots);
  RecordFile tab;
  run.check(tab.open(run.fs, settings.TABFILE, OpenMode::kCreate, kTabRecordLength),
            "Opening " + settings.TABFILE);
  run.check(tab.write(1, record), "Writing ", settings.TABFILE);
  run.check(tab.close(), "Writing " + settings.TABFILE);
  run.tab_record = record;

  run.log_detail(":", digits(lines) + " " + std::string(kFilesProcessed));
  console.set_colour(kWhite);
  if (lines > 0) console.write_line(kFilesProcessed);
}

void reindex_names(Run& run) {
  const Settings& settings = run.settings;
  Console& console = run.console;
  run.log_detail("+", std::string(kReIndexing) + settings.NAMEFILE);
  console.blank_lines(1);
  show_heading(console, kReIndexing, settings.NAMEFILE);

  size_t length = record_layout(settings).name_length;
  RecordFile names, backup;
  run.check(names.open(run.fs, settings.NAMEFILE, OpenMode::kReadWrite, length),
            "Opening " + settings.NAMEFILE);
  run.check(backup.open(run.fs, run.ffs.name_backup, OpenMode::kRead, length),
            "Opening " + run.ffs.name_backup);
  uint32_t name_count = names.count();
  uint32_t backup_count = backup.count();

  // The forward search from the last match, answered from an index of the
  // backup instead of a rescan of its rest for every new name.
  BackupIndex index;
  std::string record;
  for (uint32_t n = 1; n <= backup_count; ++n) {
    run.poll();
    if (!backup.read(n, record)) run.check(read_failure(backup), "Reading ", run.ffs.name_backup);
    index.add(n, record);
  }
  backup.close();
  index.finish();

  console.set_colour(kYellow);
  uint32_t search_start = 1;
  for (uint32_t i = 1; i <= name_count; ++i) {
    run.poll();
    show_counter(console, i);
    if (!names.read(i, record)) run.check(read_failure(names), "Reading ", settings.NAMEFILE);
    if (record.size() < kDateAddedOffset + kDateAddedWidth) continue;
    BackupIndex::Match match = index.find(record, search_start);
    if (match.number == 0) continue;
    record.replace(kDateAddedOffset, kDateAddedWidth, match.date_added.data(), kDateAddedWidth);
    run.check(names.write(i, record), "Writing ", settings.NAMEFILE);
    search_start = match.number + 1;
  }
  run.check(names.close(), "Writing " + settings.NAMEFILE);

  run.log_detail(":", digits(name_count) + " " + std::string(kFilesReIndexed));
  console.set_colour(kWhite);
  console.write_line(kFilesReIndexed);
}

}  // namespace

void tab_phase(Run& run) {
  const Settings& settings = run.settings;
  if (settings.TABFILE.empty()) return;
  make_tab_file(run);
  if (settings.MAKERFM && run.file_exists(run.ffs.name_backup)) reindex_names(run);
}

}  // namespace kobrix
