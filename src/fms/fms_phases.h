// The listing phases of a run, in the order the run sequence calls them.
#pragma once

#include <cstddef>

#include "core/run.h"

namespace kobrix {

// Phase 11: verification of the first FMS file and re-sort (runs when due).
void verify_phase(Run& run);
// Phase 12: directory re-indexing (runs when two or more FMS files are set).
void reindex_directories_phase(Run& run);
// Phase 14, per FMS file: backup, analysis, sort, processing, date sort,
// writing the new file. `index` is 0-based into FMSFILE.
void process_fms_file(Run& run, size_t index);

}  // namespace kobrix
