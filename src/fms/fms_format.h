// The FMS line format: the kinds of line, the column layout of a main line,
// the line length L and description width D, the layouts, the FMS-file
// number, the names of the files that go with an FMS file, and the re-cutting
// of a line from one description width to another.
//
// Main line (columns 1-based):
//   1-13   name      9 14-22 size      23-33 date (" MM-DD-YY  ")
//   34..   description (D), extra (FMSEXTRA, absent when 0), category (FMSCATLEN)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/file_names.h"
#include "core/settings.h"
#include "platform/file_system.h"

namespace kobrix {

class Run;

inline constexpr size_t kNameField = 13;
inline constexpr size_t kSizeField = 9;
inline constexpr size_t kDateField = 11;
inline constexpr size_t kDescriptionColumn = 34;  // the columns before it: 33

enum class LineKind { kHeader, kExtended, kMain };

// Header: begins "\FMS"; extended: begins with a blank; main: anything else.
LineKind line_kind(std::string_view line);
bool is_header_line(std::string_view line);

// The widths of the columns after the date: description, extra, category.
// A negative setting or width counts as 0.
struct FmsWidths {
  size_t description = 0;
  size_t extra = 0;
  size_t category = 0;
  size_t line_length() const { return 33 + description + extra + category; }
};

// The widths of a file with line length L (D = L - 33 - extra - category).
FmsWidths widths_for_line_length(const Settings& s, int line_length);
// The widths the new file is written with (description FMSDESCLEN).
FmsWidths configured_widths(const Settings& s);
// L of a file that does not exist yet: 33 + FMSDESCLEN + FMSEXTRA + FMSCATLEN.
int new_line_length(const Settings& s);

// The header check of an old file's first line: a line beginning "\FMS" sets
// the layout `fms_format` empty (date layout); a line holding " TOP " or
// " NOSORT" sets it to the line. Other lines leave it as it is.
void apply_header_check(std::string_view first_line, std::string& fms_format);

// Whether two DOS names name the same file (equal without regard to case, or
// the same host path).
bool same_file(FileSystem& fs, std::string_view a, std::string_view b);

// The names of the files that go with an FMS file: backup (own directory),
// .SRT, .EXT and merged-entry file (WORKDIR or own directory), and the
// listing's backup when FMSALPHA is set. The merged-entry file takes the
// extension ".MRG" when its ".WRK" name would be the FFS work file's name.
// `srt` is always filled here; it is emptied when there is no old file.
FmsNames fms_names(Run& run, std::string_view fms_file);

// Re-cuts a line of the old widths into the new widths, field by field:
// name, size and date as they stand; then
//   kMain:     the old description field, cut or blank-padded;
//   kExtended: the new width of characters from column 34 on;
//   kHeader:   as kExtended, and extra and category each become blanks
//              closed by ".".
// Extra and category of main and extended lines come from the old columns.
// The result has no line end.
std::string recut_line(std::string_view line, LineKind kind, const FmsWidths& from,
                       const FmsWidths& to);
// The same, written over `out` (its memory kept for the next line).
void recut_line_into(std::string& out, std::string_view line, LineKind kind, const FmsWidths& from,
                     const FmsWidths& to);

// `width` characters from 1-based column `column` of `line`, blank-padded
// where the line ends.
std::string columns(std::string_view line, size_t column, size_t width);

}  // namespace kobrix
