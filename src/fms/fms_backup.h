// The first step for each FMS file: the FMS file and the alphabetical listing
// are copied to their backups and deleted, the names of the working files are
// formed, and the line length, description width, layout and header of the
// old file are taken from the backup's first line.
#pragma once

#include <cstddef>

#include "core/run.h"
#include "fms/fms_file.h"

namespace kobrix {

// Backs up FMSFILE entry `number` (from 1) and fills `file`. A file is deleted
// only once its backup is complete (same size); a backup that cannot be made
// of an existing file stops the run (run.fatal) with the file untouched.
// run.current_fms and run.fms are set; a backup name is entered in run.fms
// (and so restored on an abort) once that backup has been dealt with.
// An FMS file whose backup is missing or holds 2 bytes or fewer is new:
// L from the settings, has_old false, run.fms.srt empty.
void back_up_fms_file(Run& run, size_t number, FmsFile& file);

}  // namespace kobrix
