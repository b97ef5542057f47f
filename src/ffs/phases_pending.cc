// Placeholders until the index phases are in; this file goes away with them.
#include "ffs/ffs_phases.h"

namespace kobrix {
void expand_subdirectories(Run&, const FileSpec&) {}
void start_ffs_phase(Run&) {}
void open_index_files(Run&) {}
void scan_phase(Run&) {}
void sort_and_build_phase(Run&) {}
void tab_phase(Run&) {}
}  // namespace kobrix
