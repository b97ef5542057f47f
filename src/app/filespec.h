// The directories to scan (FILESPEC lines) and the names every scan leaves
// out because they are the program's own files.
#pragma once

#include <string_view>

#include "core/run.h"

namespace kobrix {

// Handles the value of one FILESPEC line while the configuration is read:
// advances the progress indicator on the "Scanning" line, takes the value
// apart (spec, "/S", offline path and days), drops it silently when its
// directory does not exist or DIRECTORYEXCLUDE names it, appends it, and
// with "/S" appends its subdirectories at once.
void handle_filespec(Run& run, std::string_view value);

// After the derived values: adds the work file's name when a FILESPEC scans
// WORKDIR, and the index files' names when one scans the current directory,
// to FILENAMEEXCLUDE.
void add_own_file_exclusions(Run& run);

}  // namespace kobrix
