// The two sorter runs of an FMS file: the name sort of the .SRT copy
// (ALPHASORT) before the merge, the date sort of the merged-entry file
// (DATESORT) after it. Both run SORTER on the file in place.
#pragma once

#include "core/run.h"
#include "fms/fms_file.h"

namespace kobrix {

// "Sorting": SORTER + " " + .SRT copy + " " + ALPHASORT.
void sort_by_name(Run& run, const FmsFile& file);
// "Date Sorting": SORTER + " " + merged-entry file + " " + DATESORT.
void sort_by_date(Run& run, const FmsFile& file);

}  // namespace kobrix
