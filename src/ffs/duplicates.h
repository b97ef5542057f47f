// What becomes of the surplus copy of a file found in two places.
#pragma once

#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/file_system.h"

namespace kobrix {

enum class DuplicateMode {
  kReport,  // no FMSDUPEPATH line
  kMove,    // FMSDUPEPATH names a directory
  kDelete,  // FMSDUPEPATH without a value
};

DuplicateMode duplicate_mode(const Settings& settings);

// Whether the two paths of a duplicate pair name one file: equal texts, or
// two texts that reach the same host file.
bool names_one_file(FileSystem& fs, std::string_view current, std::string_view previous);

// Disposes of one copy of a duplicate pair: `current` and `previous` are the
// paths of the two records (directory text + 12-character name field). The
// copy whose path sorts lower is moved to FMSDUPEPATH or deleted, unless it
// is in NEVERDELETE (moved copies are then copied but not deleted). Two
// paths that name one file (equal, or reaching the same host file) leave it
// alone, as does a move onto itself. A move never replaces a different
// file of the name in FMSDUPEPATH: the copy then stays where it is, and the
// text of the move that could not be made is returned ("Unable to Move ...");
// empty otherwise. Other failures are silent.
std::string dispose_of_copy(FileSystem& fs, const Settings& settings, DuplicateMode mode,
                            std::string_view current, std::string_view previous);

}  // namespace kobrix
