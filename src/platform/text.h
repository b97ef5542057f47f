// Text, number, path and date helpers shared by every layer. Texts are code
// page 437 byte strings; a blank is the space character only; upper-casing
// touches a-z only; positions in comments are 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kobrix {

// a-z to A-Z, nothing else.
std::string upper(std::string_view text);

// Removes leading and trailing blanks (spaces only; a tab is not a blank).
std::string trim(std::string_view text);
// The same, as a part of `text`.
std::string_view trimmed(std::string_view text);

// Removes the run of `c` at the end of `text`.
std::string strip_trailing(std::string_view text, char c);

// Decimal text with one leading blank for zero and positive numbers, "-" for
// negative ones: 7 gives " 7", -7 gives "-7".
std::string number_to_text(int64_t n);
// The same without the leading blank: 7 gives "7", -7 gives "-7".
std::string digits(int64_t n);

// The number at the start of `text`: blanks are ignored wherever they stand,
// an optional sign, digits, an optional "." and decimals; reading stops at the
// first character that cannot continue the number. No number gives 0.
double text_to_number(std::string_view text);

// Rounds to the nearest whole number, a half to the even neighbour.
int64_t round_half_even(double value);

// text_to_number, rounded half to even and clamped to -32768..32767.
int text_to_int16(std::string_view text);

struct PathParts {
  std::string directory;  // "C:\BBS\" (normalised) or "C:\BBS"
  std::string base;       // "FIDX"
  std::string extension;  // ".DEF" (normalised) or "DEF"
};

// Splits a DOS path into directory part, base name and extension. `path` is
// changed in place: upper-cased and stripped of trailing "\". The "." of the
// extension is looked for in the last component only. With `normalise` a bare
// drive letter gets ":", a directory part with "\" gets a trailing "\", and a
// non-empty extension gets its leading ".".
PathParts split_path(std::string& path, bool normalise);
// Same on a copy, for callers that do not need the upper-cased path back.
PathParts split_path_copy(std::string_view path, bool normalise);

// Overwrites the first characters of `target` with MM/DD/YY (target of 8 or
// 9 characters) or MM/DD/YYYY (10 or more; a year <= 100 gets 1900 added).
// A target shorter than 8 characters is left unchanged.
void format_entry_date(int month, int day, int year, std::string& target);

// Replaces every `from` by `to`; only the first character of each counts and
// an empty one leaves the text unchanged.
std::string replace_character(std::string_view text, std::string_view from, std::string_view to);

// Elapsed time between two HH:MM:SS texts, as HH:MM:SS, modulo 24 hours.
std::string elapsed_time(std::string_view start, std::string_view end);

// Left-aligns `text` in a field of `width`: cut or padded with blanks.
std::string fit(std::string_view text, size_t width);

}  // namespace kobrix
