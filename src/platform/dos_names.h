// DOS name rules shared by every file system: case folding, 8.3 validity,
// wildcard matching and the splitting of a DOS path into its parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

// Names are used up to this many characters.
inline constexpr size_t kMaxDosName = 79;

char dos_upper(char c);
std::string dos_upper(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// A base of 1-8 and an optional extension of 1-3 characters out of A-Z, 0-9
// and ! # $ % & ' ( ) - @ ^ _ ` { } ~ (letters in either case).
bool is_valid_dos_name(std::string_view name);

bool has_wildcards(std::string_view pattern);

// DOS wildcard matching without regard to case. Base name and extension are
// matched separately (split at the first "." of the pattern and the last "."
// of the name; a part without "." has extension ""); "?" matches one
// character or none at the end of a part, "*" matches the rest of its part.
bool matches_wildcard(std::string_view pattern, std::string_view name);

// A DOS path taken apart: "C:\BBS\X.DEF" gives drive 'C', rooted, {"BBS",
// "X.DEF"}. "\" and "/" both separate; empty components are dropped; the name
// is cut at its first NUL and at kMaxDosName characters.
struct DosPath {
  char drive = 0;  // upper-case letter, 0 when none was given
  bool rooted = false;
  std::vector<std::string> components;
  bool trailing_separator = false;  // "C:\BBS\": the last part is empty
};
DosPath parse_dos_path(std::string_view name);

// Appends `relative` to `base`, taking out "." and ".."; ".." never climbs
// above the root that `base` starts from.
void append_components(std::vector<std::string>& base, const std::vector<std::string>& relative);

}  // namespace kobrix
