/*
 * Implements the text helpers as free functions without shared state: ASCII-only case and blank
 * handling, number formatting and parsing, DOS path splitting, and fixed-width date, time and
 * field formatting. split_path and format_entry_date change an argument in place; the others
 * return new text.
 */
#include "platform/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kobrix {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string strip_trailing(std::string_view text, char c) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == c) --end;
  return std::string(text.substr(0, end));
}

std::string trim(std::string_view text) {
  return std::string(trimmed(text));
}

std::string_view trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  // start found a non-blank, so find_last_not_of cannot be npos here: "  ab " gives start 2, last
  // 3 and length 2.
  return text.substr(start, text.find_last_not_of(' ') + 1 - start);
}

std::string number_to_text(int64_t n) {
  return n < 0 ? digits(n) : " " + digits(n);
}

std::string digits(int64_t n) {
  return std::to_string(n);
}

double text_to_number(std::string_view text) {
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  double scale = 0;  // 0 before the ".", then the weight of the next decimal
  for (;;) {
    // Blanks are skipped between digits too, so "1 2.5" reads 12.5 and "- 3" reads -3; a second
    // "." ends the number.
    skip_blanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
    ++i;
  }
  return negative ? -value : value;
}

int64_t round_half_even(double value) {
  // std::nearbyint follows the current rounding mode; under the default round-to-nearest mode 2.5
  // gives 2 and 3.5 gives 4.
  return static_cast<int64_t>(std::nearbyint(value));
}

int text_to_int16(std::string_view text) {
  double v = text_to_number(text);
  // Clamping comes before rounding, so 40000 gives 32767 and -32768.5 gives -32768 instead of a
  // value outside the range.
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int>(round_half_even(v));
}

PathParts split_path(std::string& path, bool normalise) {
  PathParts parts;
  // Trailing backslashes go first, so "c:\bbs\" becomes "C:\BBS", whose directory is "C:\" and
  // base "BBS".
  path = strip_trailing(upper(path), '\\');
  if (path.empty()) return parts;

  size_t last = path.rfind('\\');
  size_t name_start = 0;
  if (last == std::string::npos) {
    // With no backslash, a drive prefix becomes the directory as the bare letter: "C:FIDX.DEF"
    // gives "C", "FIDX" and "DEF".
    if (path.size() >= 2 && path[1] == ':') {
      parts.directory = path.substr(0, 1);
      name_start = 2;
    }
  } else {
    parts.directory = path.substr(0, last);
    name_start = last + 1;
    // With exactly one backslash it stays on the directory, so a root is kept: "\FIDX" gives "\"
    // and "C:\FIDX" gives "C:\".
    size_t separators = 0;
    for (char c : path) separators += c == '\\';
    if (separators == 1) parts.directory += '\\';
  }

  // The extension's "." is looked for in the last component only, so a
  // directory named like BBS.DIR does not lend the file its extension.
  size_t dot = path.find('.', name_start);
  if (dot == std::string::npos) dot = path.size();
  // At most three characters follow the dot; a trailing dot leaves the extension empty, a leading
  // one the base.
  if (dot + 1 < path.size()) parts.extension = path.substr(dot + 1, 3);
  if (dot > name_start) parts.base = path.substr(name_start, dot - name_start);

  if (normalise) {
    // A root "\" stays as it is; "C" gets ":" and "C:\BBS" gets "\".
    if (parts.directory.size() == 1 && parts.directory != "\\") {
      parts.directory += ':';
    } else if (parts.directory.find('\\') != std::string::npos && parts.directory.back() != '\\') {
      parts.directory += '\\';
    }
    if (!parts.extension.empty()) parts.extension.insert(0, ".");
  }
  return parts;
}

PathParts split_path_copy(std::string_view path, bool normalise) {
  std::string copy(path);
  return split_path(copy, normalise);
}

namespace {

// Writes `value` (0 to 10^width - 1) as `width` digits.
void put_digits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

void format_entry_date(int month, int day, int year, std::string& target) {
  if (target.size() < 8) return;
  // Only a target of 10 or more has room for four year digits, so 85 becomes 1985 there but stays
  // 85 in an 8-character target; 100 becomes 2000.
  bool wide = target.size() >= 10;
  if (wide && year <= 100) year += 1900;
  if (month >= 0 && day >= 0 && year >= 0) {
    char* out = target.data();
    put_digits(out, month % 100, 2);
    out[2] = '/';
    put_digits(out + 3, day % 100, 2);
    out[5] = '/';
    put_digits(out + 6, wide ? year % 10000 : year % 100, wide ? 4 : 2);
    return;
  }
  // A negative part goes through snprintf, which writes its minus sign; only the first 8 or 10
  // formatted characters are copied into the target.
  char buf[40];
  if (wide) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month % 100, day % 100, year % 10000);
    target.replace(0, 10, buf, 10);
  } else {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
    target.replace(0, 8, buf, 8);
  }
}

std::string replace_character(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  if (from.empty() || to.empty()) return out;
  for (char& c : out) {
    if (c == from[0]) c = to[0];
  }
  return out;
}

namespace {
int field(std::string_view t, size_t pos) {
  // The two characters at pos read as a decimal number; a text too short for them gives 0.
  if (t.size() < pos + 2) return 0;
  return (t[pos] - '0') * 10 + (t[pos + 1] - '0');
}
}  // namespace

std::string elapsed_time(std::string_view start, std::string_view end) {
  // Borrows as in written subtraction: 23:59:50 to 00:00:10 gives seconds -40+60=20, minutes
  // -59-1+60=0, hours -23-1+24=0, so "00:00:20".
  int seconds = field(end, 6) - field(start, 6);
  int minutes = field(end, 3) - field(start, 3);
  int hours = field(end, 0) - field(start, 0);
  if (seconds < 0) {
    seconds += 60;
    minutes -= 1;
  }
  if (minutes < 0) {
    minutes += 60;
    hours -= 1;
  }
  if (hours < 0) hours += 24;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, seconds);
  return buf;
}

std::string fit(std::string_view text, size_t width) {
  // Width blanks are overwritten by at most width bytes: "AB" in 4 gives "AB  ", "ABCDEF" gives
  // "ABCD".
  std::string out(width, ' ');
  text = text.substr(0, width);
  if (!text.empty()) std::memcpy(out.data(), text.data(), text.size());
  return out;
}

}  // namespace kobrix
