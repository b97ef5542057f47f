// Placeholder until the date check is in; this file goes away with it.
#include "ffs/ffs_phases.h"

namespace kobrix {
void date_check_phase(Run&) {}
}  // namespace kobrix
