// The merge of the files found on disk into an FMS file: every work record
// that carries the FMS file's number becomes one entry of the merged-entry
// file, in work-file order. A file with a main line in the old FMS file (its
// .SRT copy) keeps that line's description, extra field, category and
// extended lines; a file without one gets a new entry from the settings.
// Old entries whose file was not found produce nothing. Feeds the
// alphabetical listing when FMSALPHA is set.
//
// Merged-entry record: a main line in the old widths (name 13, size 9,
// date 11, description D, extra, category), the extended-line count and the
// extension pointer of its .SRT record ("0000" and "000000" for a new
// entry), CR LF: the layout of fms/fms_records.h.
#pragma once

#include <string>
#include <string_view>

#include "core/run.h"
#include "fms/fms_file.h"
#include "fms/fms_format.h"
#include "platform/clock.h"

namespace kobrix {

// The size field: a text of up to 7 characters right-aligned in 8 columns
// and a blank; a longer one left-aligned, cut to 9.
std::string size_field(std::string_view size_text);

// A CATEGORYCHANGE pair applied to a category field: the field (with its
// trailing blanks) is compared with each old code in order; the first equal
// one gives the new code, cut or padded to the field's width.
std::string changed_category(const Settings& s, const std::string& category);

// Writes the merged-entry file of `file` (run.fms.wrk) and, with FMSALPHA,
// the alphabetical listing.
void process_files(Run& run, const FmsFile& file);

}  // namespace kobrix
