// The analysis of an FMS file (analyse_fms_file, declared in fms/fms_file.h):
// the backup is read line by line into the .SRT copy and the .EXT file;
// on the way GIF pictures get their dimensions in front of the description,
// and archives that hold the description file (FILEID) give the entry its
// description and extended lines.
//
// Reading: a line beginning with a blank is an extended line, any other a
// main line; the first line may be the header ("\FMS"). In the date layout
// (FMSFORMAT empty) the extended lines above a main line belong to it, the
// nearest first; in the top layout they stand below it in reading order.
// Extended lines that belong to no main line are dropped, as are lines beyond
// the 199 an entry can hold. The entry of the file's first line is never
// analysed.
//
// A line whose length is not L stops the run: the FMS file and the
// alphabetical listing are put back from their backups (which stay), the
// working files are deleted, the stop is logged, and RunStop(1) is thrown.
//
// Description files are extracted into a private scratch directory that
// stands for the archiver's current directory; it is removed when the
// analysis ends, also when a stop unwinds through it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fms/fms_format.h"

namespace kobrix {

class WorkIndex;

// Whether the entry of a main line is analysed at all: it has a description
// column (of width `description`), not one a GIF entry's dimensions opened
// already, and an extension that may qualify (set in `extension`).
bool entry_qualifies(const Settings& s, size_t description, std::string_view line,
                     std::string& extension);

// The file an entry names: the work record the analysis name search finds
// (`poll` before every record it reads), as the directory of its location
// (`locations`) and its name; nothing when no record has the name.
std::optional<std::string> entry_path(const WorkIndex& index,
                                      const std::vector<std::string>& locations,
                                      std::string_view tab_record, std::string_view line,
                                      const std::function<void()>& poll);

// The command line that extracts the description file (FILEID) from the
// archive at `path` with the archiver its extension names; empty when there
// is none to run.
std::string extraction_command(const Settings& s, FileSystem& fs, const std::string& path,
                               const std::string& extension);

// An extended line built from description text: two blanks, the text (cut to
// the wrap width `wrap`), blanks to column 33 + D, the extra field and the
// category field each as blanks closed by "."; cut or padded to `line_length`.
std::string make_extended_line(std::string_view text, const FmsWidths& widths, size_t wrap,
                               size_t line_length);

// "Line #4 not 82 characters long!  Aborting..."
std::string line_length_message(uint32_t line_number, int line_length);

// `path` as an absolute DOS path ("C:\FILES\X.ZIP"): a relative path is
// taken from the current directory of its drive, as the file layer resolves
// it, so that a command run in another directory still finds the file.
std::string absolute_dos_path(FileSystem& fs, std::string_view path);

}  // namespace kobrix
