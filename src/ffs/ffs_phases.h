// The index phases of a run, in the order the run sequence calls them.
#pragma once

#include "core/run.h"

namespace kobrix {

// Configuration time: appends one FILESPEC entry per subdirectory of
// `entry` (the "/S" expansion, depth first), with its offline path and days.
void expand_subdirectories(Run& run, const FileSpec& entry);

// Phases 1-3: blank line, backup and work-file names, backups, write mode,
// CD-ROM record length.
void start_ffs_phase(Run& run);
// Before phase 3: stops the run (exit code 1, nothing changed) when a
// directory of a FILESPEC line held files in the last index and has none now
// (a drive that is not mounted), unless the sysop allowed it
// (Settings::allow_empty). The message names each such directory.
void empty_area_guard(Run& run);
// Phase 4: date check, offline moves and bulletin (runs only when due).
void date_check_phase(Run& run);
// Phase 5: opens the name, location and work files for the scan.
void open_index_files(Run& run);
// Phases 6-8: scans FILESPEC entries and FILEDIR lists, closes the files;
// when nothing was found ends the run ("No Files to Process!", exit code 0,
// the index put back by Run::stop()).
void scan_phase(Run& run);
// Phase 9: sorts the work file, rebuilds the name file, handles duplicates.
void sort_and_build_phase(Run& run);
// Phase 10: the tab file and, in RFM style, the re-indexing.
void tab_phase(Run& run);

}  // namespace kobrix
