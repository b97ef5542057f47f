// QSORT, the sorter the index and listing steps run by default: sorts a
// file's lines in place, stably, keeping every line byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"

namespace kobrix {

// Sorts the lines of `data` (each ending in LF, usually CR LF) by the keys
// in `options`, stably. Lines are compared without their CR LF, as unsigned
// bytes; a line shorter than a key compares as if padded with nothing.
//   (no option)  the whole line, ascending
//   /C:N         N columns from column C (1-based)
//   /C           column C to the end of the line
//   /C:Y         two digits at column C read as a year in a century window:
//                80-99 are 1980-1999, 00-79 are 2000-2079; two characters
//                that are not both digits come before every year, as text
//   /-...        the same key, descending ("/-1" is the whole line, descending)
// Keys apply in the order given. A last line without a line end gets CR LF;
// a Ctrl-Z after the last line end stays at the end. Returns 0, or 1 with
// `error` set for a bad option (then `data` is unchanged).
int qsort_lines(std::string& data, std::string_view options, std::string* error);

// The command "QSORT FILE [OPTIONS]" (`args` are its words after the
// program): reads FILE, sorts it and replaces it through a temporary file
// beside it, so a failure never loses the file. A relative FILE is taken in
// `current_directory` when that is set. Returns 0, or with FILE unchanged the
// result code of the read, write or rename that failed, 31 for a bad option.
int qsort_command(FileSystem& fs, const std::vector<std::string>& args,
                  const std::string& current_directory);

// Registers qsort_command as "QSORT".
void register_qsort(BuiltinRegistry& registry);

}  // namespace kobrix
