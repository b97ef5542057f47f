// The analysis of an FMS file (analyse_fms_file, declared in fms/fms_file.h):
// the backup is read line by line into the .SRT copy and the .EXT file;
// on the way GIF pictures get their dimensions in front of the description,
// and archives that hold the description file (FILEID) give the entry its
// description and extended lines.
//
// Reading: a line beginning with a blank is an extended line, any other a
// main line; the first line may be the header ("\FMS"). In the date layout
// (the run's FMS layout, Run::fms_format, empty) the extended lines above a main line belong to it,
// the nearest first; in the top layout they stand below it in reading order. Extended lines that
// belong to no main line are dropped, as are lines beyond the 199 an entry can hold. The entry of
// the file's first line is never analysed.
//
// A line whose length is not L stops the run (Run::stop()): the stop is
// logged, the working files are deleted and the FMS file and the
// alphabetical listing put back from their backups (which stay), exit code 1.
//
// Each entry is planned from its main line (EntryPlanner); its archive is
// then listed and the description file extracted (DescriptionReader: in
// memory by a built-in archiver, else by the command in a scratch directory
// that goes with the analysis, also when a stop unwinds through it).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fms/entry_planner.h"
#include "fms/fms_format.h"

namespace kobrix {

// An extended line built from description text: two blanks, the text (cut to
// the wrap width `wrap`), blanks to column 33 + D, the extra field and the
// category field each as blanks closed by "."; cut or padded to `line_length`.
std::string make_extended_line(std::string_view text, const FmsWidths& widths, size_t wrap,
                               size_t line_length);

// For each archiver command (ZIPCOMMAND, ARCCOMMAND, PAKCOMMAND) whose program
// cannot be found while FILEID is set, once a run: "Unable to Find PROGRAM
// (KEYWORD)!" on a line of its own and logged with "!" at every log level.
// Called by analyse_fms_file(); the archives of that kind keep their entries.
void report_missing_archivers(Run& run);

// "Line #4 not 82 characters long!  Aborting..."
std::string line_length_message(uint32_t line_number, int line_length);

}  // namespace kobrix
