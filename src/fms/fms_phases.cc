#include "fms/fms_phases.h"

#include <memory>

#include "fms/archive_prefetch.h"
#include "fms/fms_backup.h"
#include "fms/fms_file.h"
#include "fms/fms_sorts.h"
#include "fms/process_files.h"
#include "fms/write_fms_file.h"

namespace kobrix {
namespace {

// While FMS file `index` is merged and written, the archives of the next one
// are listed ahead; what a former one left is dropped.
void prefetch_next_archives(Run& run, size_t index) {
  run.archive_prefetch.reset();
  const Settings& s = run.settings;
  size_t next = index + 1;
  if (!s.fileid_set || s.FILEID.empty() || !run.fs.shared_between_threads() || !run.work_index ||
      next >= s.FMSFILE.size() || s.FMSFILE[next].empty() || s.FMSFILE[next] == s.FMSFILE[index]) {
    return;
  }
  run.archive_prefetch = std::make_shared<ArchivePrefetch>(
      run, s.FMSFILE[next], fms_names(run, s.FMSFILE[next]).backup, run.work_index);
}

}  // namespace

void process_fms_file(Run& run, size_t index) {
  const Settings& s = run.settings;
  // An empty FMSFILE entry names no file; there is nothing to rewrite.
  if (index >= s.FMSFILE.size() || s.FMSFILE[index].empty()) return;

  FmsFile file;
  back_up_fms_file(run, index + 1, file);
  if (file.has_old) {
    analyse_fms_file(run, file);
    prefetch_next_archives(run, index);
    sort_by_name(run, file);
  }
  process_files(run, file);
  if (run.fms_format.empty()) sort_by_date(run, file);
  write_fms_file(run, file);
}

}  // namespace kobrix
