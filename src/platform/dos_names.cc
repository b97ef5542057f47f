/*
 * Implements DOS name handling: upper-casing of ASCII letters only, 8.3 validation against a
 * character table built at compile time, wildcard matching field by field with blank padding, and
 * splitting of path strings. matches_wildcard splits pattern and name into base and extension and
 * compares each pair through match_part. is_valid_dos_name splits at the first dot and checks each
 * side through valid_part.
 */
#include "platform/dos_names.h"

namespace kobrix {

char dos_upper(char c) {
  // Only a-z are folded; every other byte, including those above 127, is compared unchanged.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = dos_upper(c);
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (dos_upper(a[i]) != dos_upper(b[i])) return false;
  }
  return true;
}

namespace {

struct NameCharacters {
  bool valid[256] = {};
  constexpr NameCharacters() {
    for (int c = 0; c < 256; ++c) {
      // Letters, digits and the punctuation below are marked valid; space, dot and every byte
      // above 127 stay false.
      valid[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    for (char c : std::string_view("!#$%&'()-@^_`{}~")) valid[static_cast<unsigned char>(c)] = true;
  }
};
constexpr NameCharacters kNameCharacters;

bool valid_name_char(char c) {
  // The cast keeps a byte above 127 from turning into a negative index.
  return kNameCharacters.valid[static_cast<unsigned char>(c)];
}

bool valid_part(std::string_view part, size_t max) {
  if (part.empty() || part.size() > max) return false;
  for (char c : part) {
    if (!valid_name_char(c)) return false;
  }
  return true;
}

// Matches one part the way DOS does with its blank-padded fixed fields: the
// pattern's "*" becomes "?" up to the width, and "?" also matches the padding.
bool match_part(std::string_view pattern, std::string_view name) {
  // Comparing up to the longer length checks extra characters against blank padding: pattern
  // "FIDX" against name "FIDXT" compares a blank with 'T' and fails.
  size_t width = pattern.size() > name.size() ? pattern.size() : name.size();
  size_t star = pattern.find('*');
  if (star != std::string_view::npos) pattern = pattern.substr(0, star);
  for (size_t i = 0; i < width; ++i) {
    // Past the pattern's text, a star becomes "?" and otherwise padding: "F*X" is cut to "F", so
    // "FOO" matches because the X after the star is never looked at.
    char p = i < pattern.size() ? pattern[i] : (star != std::string_view::npos ? '?' : ' ');
    char n = i < name.size() ? name[i] : ' ';
    // A "?" at position 4 of "FIDX?" meets name padding and passes, but the X in "FI?X" meets
    // padding against "FIX" and fails.
    if (p == '?') continue;
    if (dos_upper(p) != dos_upper(n)) return false;
  }
  return true;
}

}  // namespace

bool is_valid_dos_name(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return valid_part(name, 8);
  // "A." fails on its empty extension, ".ZIP" fails on its empty base, and "A.B.C" fails because
  // the extension "B.C" holds a dot.
  return valid_part(name.substr(0, dot), 8) && valid_part(name.substr(dot + 1), 3);
}

bool has_wildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matches_wildcard(std::string_view pattern, std::string_view name) {
  // "." and ".." never match, not even "*.*".
  if (name == "." || name == "..") return false;
  size_t pdot = pattern.find('.');
  std::string_view pbase = pattern.substr(0, pdot);
  std::string_view pext = pdot == std::string_view::npos ? "" : pattern.substr(pdot + 1);
  // The pattern splits at its first dot but the name at its last, so "A.B.C" has base "A.B" and
  // extension "C".
  size_t ndot = name.rfind('.');
  std::string_view nbase = name.substr(0, ndot);
  std::string_view next = ndot == std::string_view::npos ? "" : name.substr(ndot + 1);
  return match_part(pbase, nbase) && match_part(pext, next);
}

DosPath parse_dos_path(std::string_view name) {
  DosPath path;
  size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  if (name.size() > kMaxDosName) name = name.substr(0, kMaxDosName);
  // Only a letter counts as a drive, so "1:X" keeps "1:X" as a component.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    path.drive = dos_upper(name[0]);
    name.remove_prefix(2);
  }
  path.rooted = !name.empty() && (name[0] == '\\' || name[0] == '/');
  path.trailing_separator = !name.empty() && (name.back() == '\\' || name.back() == '/');
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  size_t separators = 0;
  for (char c : name) separators += is_separator(c);
  path.components.reserve(separators + 1);
  size_t start = 0;
  // Running i one past the end closes the last component; the i > start test drops empty pieces
  // from doubled, leading and trailing separators.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !is_separator(name[i])) continue;
    if (i > start) path.components.emplace_back(name.substr(start, i - start));
    start = i + 1;
  }
  return path;
}

void append_components(std::vector<std::string>& base, const std::vector<std::string>& relative) {
  for (const std::string& c : relative) {
    if (c == ".") continue;
    if (c == "..") {
      // A ".." with nothing left to remove is dropped, so {"BBS"} with "..", ".." gives {}.
      if (!base.empty()) base.pop_back();
      continue;
    }
    base.push_back(c);
  }
}

}  // namespace kobrix
