// The lines of a FILEDIR list: a directory listing whose directory lines
// contain DIRSTRING ("DIRECTORY OF").
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

struct ListLine {
  enum class Kind { kSkipped, kDirectory, kEntry };
  Kind kind = Kind::kSkipped;
  // kDirectory: the new list directory. kEntry: the directory the entry
  // names itself (empty: it belongs to the list directory).
  std::string directory;
  // kEntry with a directory: that directory becomes the list directory
  // (long form) rather than holding this entry alone (short form).
  bool moves_list_directory = false;
  std::string name;  // kEntry: the file name, upper case
};

// Classifies one line of a list. `dirstring` is upper case; an empty one
// makes no directory lines.
//  * a directory line: DIRSTRING preceded by blanks only; the text after it,
//    trimmed; unless it begins "M! ", a mask is reduced to its directory and
//    a path gets a trailing "\";
//  * skipped: empty, or beginning with a blank or ".";
//  * an entry: the text before the first blank. Within the first 12
//    columns the two-column "NAME     EXT" form gives NAME.EXT; an entry
//    with a directory of its own is recorded there (short form, first blank
//    at column 12 or before) or moves the list directory (long form).
ListLine classify_list_line(std::string_view line, std::string_view dirstring);

}  // namespace kobrix
