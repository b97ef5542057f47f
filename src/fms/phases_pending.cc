// Placeholders until the listing phases are in; this file goes away with them.
#include "fms/fms_phases.h"

namespace kobrix {
void verify_phase(Run&) {}
void reindex_directories_phase(Run&) {}
void process_fms_file(Run&, size_t) {}
}  // namespace kobrix
