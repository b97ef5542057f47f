// Re-wrapping of the extended description lines taken from a description
// file, so that none is longer than the wrap width W.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fms/fms_records.h"

namespace kobrix {

// Quote end of a line (1-based, 0 when there is none): when its third
// character is ">", the first position from 3 on that is not ">"; otherwise
// the first position from 1 on that is not ">".
size_t quote_end(std::string_view line);

// Whether a quote prefix of `prefix_length` characters at the start of `line`
// is passed on when the line is wrapped to `width`: whether every word
// behind it fits behind it on a line of that width (always, for a prefix
// shorter than width - 1).
bool prefix_leaves_room(std::string_view line, size_t prefix_length, size_t width);

// Re-wraps `lines` (the list, n = lines.size(), at most kMaxEntryLines) to
// `width` characters, line by line from the first while n < 199:
// * trailing blanks are removed; a line that is still too long is cut at its
//   last blank, or hyphenated at W - 1 characters when that blank stands
//   before the threshold T = 0.4 W + 1 (rounded), and the cut-off text is put
//   in front of the next line, after the cut line's quote prefix (">"
//   characters from column 1, or two characters and ">" characters from
//   column 3, with one blank after them), separated from the next line's own
//   text by a blank;
// * an empty line is inserted first when the next line begins with two
//   blanks or has another quote end, so quoted and indented text is never
//   merged with other text;
// * text carried beyond the last line forms a new last line; a line pushed
//   beyond kMaxEntryLines is dropped.
// A line that is only ">" characters wraps with an empty prefix. So does a
// line whose prefix leaves no room for its words behind it (W or more
// characters, or W - 1 with a word of two or more after it): its carried
// text starts the next line without a prefix. A word whose line would keep
// nothing but its prefix (the last blank ends the prefix) is hyphenated at
// W - 1 like a word without a blank before the threshold. So carried text
// always lands and no line is repeated to the cap. A width
// below 1 is taken as 1. A hostile list (a very long quote prefix over
// thousands of words) is re-wrapped only as far as a fixed work budget
// allows; the caller cuts what is left to the width.
void rewrap(std::vector<std::string>& lines, int width);

}  // namespace kobrix
