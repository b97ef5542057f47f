// The start of the FFS phase: backups, write mode, and the
// opening of the index files.
#include "ffs/ffs_phases.h"
#include "ffs/ffs_records.h"
#include "platform/text_file.h"

namespace kobrix {
namespace {

bool exists(Run& run, const std::string& name) {
  return run.file_exists(name);
}

// Copies an index file to its backup. A backup that cannot be made ends the
// run before the file is touched: the partial backup is removed, and the
// restore leaves the file as it is. A file that does not exist is one the
// run creates (a stop deletes it again).
void back_up(Run& run, const std::string& file, const std::string& backup) {
  if (!exists(run, file)) {
    if (!file.empty()) run.note_created(file);
    return;
  }
  int rc = run.fs.copy_file(file, backup);
  if (rc != kOk) {
    run.fs.delete_file(backup);
    run.fatal("Backing up " + file, rc);
  }
  run.note_backed_up(file, backup);
}

bool replace_mode(const Settings& settings) {
  return !settings.WRITEMODE.empty() && settings.WRITEMODE[0] == 'R';
}

// The location table from the kept location file, record by record, so that
// the numbers stay those of the file.
void load_locations(Run& run) {
  run.locations.clear();
  if (!exists(run, run.settings.LOCATIONFILE)) return;
  RecordFile file;
  // The numbers must stay those of the file: one that cannot be read whole
  // stops the run before anything is written.
  run.check(file.open(run.fs, run.settings.LOCATIONFILE, OpenMode::kRead, kLocationRecordLength),
            "Reading ", run.settings.LOCATIONFILE);
  uint32_t count = file.count();
  std::string record;
  for (uint32_t n = 1; n <= count; ++n) {
    if (!file.read(n, record)) run.check(read_failure(file), "Reading ", run.settings.LOCATIONFILE);
    run.locations.push_back(location_directory(record));
  }
  file.close();
}

}  // namespace

void start_ffs_phase(Run& run) {
  const Settings& settings = run.settings;
  run.console.blank_lines(1);
  run.ffs = ffs_file_names(settings);
  FileSystem& fs = run.fs;

  if (exists(run, run.ffs.name_backup)) fs.delete_file(run.ffs.name_backup);
  ++run.work_file_version;
  if (exists(run, run.ffs.work_file)) fs.delete_file(run.ffs.work_file);
  back_up(run, settings.NAMEFILE, run.ffs.name_backup);

  if (!run.ffs.location_backup.empty()) fs.delete_file(run.ffs.location_backup);
  back_up(run, settings.LOCATIONFILE, run.ffs.location_backup);
  if (!run.ffs.tab_backup.empty()) fs.delete_file(run.ffs.tab_backup);
  back_up(run, settings.TABFILE, run.ffs.tab_backup);

  if (replace_mode(settings)) {
    // The index files are written anew over the old ones (the name and
    // location files when opened, the tab file by its phase), not deleted
    // first: so they keep their host names and attributes.
    run.locations.clear();
  } else {
    load_locations(run);
  }
}

void open_index_files(Run& run) {
  const Settings& settings = run.settings;
  RecordLayout layout = record_layout(settings);
  OpenMode index_mode = replace_mode(settings) ? OpenMode::kCreate : OpenMode::kReadWrite;

  RecordFile names, locations, work;
  run.check(names.open(run.fs, settings.NAMEFILE, index_mode, layout.name_length),
            "Opening " + settings.NAMEFILE);
  run.check(locations.open(run.fs, settings.LOCATIONFILE, index_mode, kLocationRecordLength),
            "Opening " + settings.LOCATIONFILE);
  run.check(work.open(run.fs, run.ffs.work_file, OpenMode::kCreate, layout.work_length()),
            "Opening " + run.ffs.work_file);

  // A kept location file that ends in a partial record gets that record
  // completed, so new locations follow whole records.
  uint32_t kept = static_cast<uint32_t>(run.locations.size());
  if (kept > 0) {
    std::string last;
    if (!locations.read(kept, last)) {
      run.check(read_failure(locations), "Reading ", settings.LOCATIONFILE);
    }
    if (last.size() != kLocationRecordLength) {
      run.check(locations.write(kept, make_location_record(run.locations.back())),
                "Writing " + settings.LOCATIONFILE);
    }
  }

  // The work file is new each run and numbered from record 1; the name file
  // is rebuilt from it after the scan.
  run.name_record_count = 0;
  run.location_record_count = kept;
  run.check(names.close(), "Writing " + settings.NAMEFILE);
  run.check(locations.close(), "Writing " + settings.LOCATIONFILE);
  run.check(work.close(), "Writing " + run.ffs.work_file);
}

}  // namespace kobrix
