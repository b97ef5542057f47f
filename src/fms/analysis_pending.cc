// Placeholder until the analysis is in; this file goes away with it.
#include "fms/fms_file.h"

namespace kobrix {
void analyse_fms_file(Run&, FmsFile&) {}
}  // namespace kobrix
