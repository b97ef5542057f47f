// The date check of RFM style: before the scan, every file of the previous
// index that has been online longer than the offline days of its FILESPEC
// entry is moved to that entry's offline path, and files whose move is near
// are announced in the bulletin. date_check_phase() is declared in
// ffs/ffs_phases.h; these are its parts.
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

class Run;

// A calendar day count (held in single precision): consecutive days differ by
// exactly one, so only differences are meaningful. Year with four digits.
float serial_day_number(float year, float month, float day);

// The days-left text of a bulletin entry: a leading blank when not negative,
// "-" when negative (" 5", "-12", " 0").
std::string days_left_text(float days);

// Moves the file `source` (trimmed, upper-cased) into `directory` (ending in
// "\") under its own name: copied with its time, then deleted unless it is
// listed in NEVERDELETE. Nothing happens when no such file exists. Returns a
// message for a move that could not be completed (the copy failed -- also
// when the destination is the source itself -- or the deletion failed), empty
// otherwise; the file then stays where it is.
std::string move_old_file(Run& run, std::string_view source, std::string_view directory);

}  // namespace kobrix
