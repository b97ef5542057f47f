// Writing the new FMS file from the merged-entry file: the header line
// carried over, then every entry re-cut to the configured widths with its
// extended lines from the .EXT file (above the main line, last line first,
// in the date layout; below it, first line first, in the top layout), at
// most MAXEXTENDEDLINES of them. Deletes the three working files at the end.
#pragma once

#include "core/run.h"
#include "fms/fms_file.h"

namespace kobrix {

void write_fms_file(Run& run, FmsFile& file);

}  // namespace kobrix
