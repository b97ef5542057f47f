#include "fms/fms_phases.h"

#include <memory>

#include "fms/fms_backup.h"
#include "fms/fms_file.h"
#include "fms/fms_sorts.h"
#include "fms/process_files.h"
#include "fms/write_fms_file.h"

namespace kobrix {

void process_fms_file(Run& run, size_t index) {
  const Settings& s = run.settings;
  // An empty FMSFILE entry names no file; there is nothing to rewrite.
  if (index >= s.FMSFILE.size() || s.FMSFILE[index].empty()) return;

  FmsFile file;
  back_up_fms_file(run, index + 1, file);
  if (file.has_old) {
    analyse_fms_file(run, file);
    sort_by_name(run, file);
  }
  process_files(run, file);
  if (run.fms_format.empty()) sort_by_date(run, file);
  write_fms_file(run, file);
}

}  // namespace kobrix
