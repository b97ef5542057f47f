// The configuration file: keyword lines read once at the start of the run
// into the settings record, then the values derived from them.
#pragma once

#include <string_view>

#include "core/run.h"
#include "platform/text_file.h"

namespace kobrix {

// Reads every line of the open configuration file, polling the keyboard
// before each line. "LOGFILE" lines start the log at once, "FILESPEC" lines
// are tested and expanded as they are read.
void read_configuration(Run& run, LineReader& reader);

// Applies one configuration line. Comments (empty, "*" or ";" first) and
// lines that match no keyword change nothing.
void apply_configuration_line(Run& run, std::string_view line);

// The values derived once the file is closed: UNKNOWNDESC cut to FMSDESCLEN,
// USEEMS off under USEXMS, the current FMS file set to the first FMSFILE.
void derive_settings(Run& run);

// Appends `value` to a list of the settings unless it holds `capacity`
// entries already; then reports "Too Many <keyword> Lines!" instead.
void append_limited(Run& run, std::vector<std::string>& list, std::string value,
                    std::string_view keyword);

}  // namespace kobrix
