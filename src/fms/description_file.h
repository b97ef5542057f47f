// The description file of an archive (FILE_ID.DIZ): its first line becomes
// the entry's description, the further lines, cleaned, joined and re-wrapped,
// its extended description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

// The wrap width W for description width D: D + 30, at most 74.
int wrap_width(int description_width);

// Removes every complete ANSI escape sequence: ESC, "[", parameter bytes
// ("0" to "?"), intermediate bytes (blank to "/") and a final byte ("@" to
// "~"), as colour and cursor codes are written. An ESC that does not begin
// such a sequence is left for the cleaning to drop.
std::string strip_ansi_escapes(std::string_view line);

// Removes the ANSI escape sequences, then drops every byte below 32 or above
// 126, then the blanks at both ends. A line without ESC bytes is cleaned as
// it always was.
std::string clean_description_line(std::string_view line);

// The length of `text` without a SAUCE record at its end: the 128-byte
// block that begins "SAUCE00", the comment block ("COMNT" and 64 bytes per
// comment line) the record announces when it stands right before it, and
// the Ctrl-Z before them. `text` itself when it ends in no such record.
size_t length_without_sauce(std::string_view text);

// The lines of a description file's bytes, SAUCE record removed: a line
// ends at CR LF, a lone CR or a lone LF, a Ctrl-Z ends the text (the rule
// text files are read by everywhere). Lines come without their line ends.
std::vector<std::string> description_file_lines(std::string_view text);

// Takes the lines of a description file in order (without line ends).
class DescriptionFile {
 public:
  explicit DescriptionFile(int wrap_width) : width_(wrap_width) {}

  void add_line(std::string_view line);

  // The cleaned first line, or the second when the first is empty; empty
  // when that one is empty too (the entry keeps its description then).
  const std::string& description() const { return description_; }

  // The further lines: each cleaned and appended to the list, and joined to
  // the line before it (with a blank) when that one is shorter than W - 10;
  // then an empty line is appended and the list re-wrapped to W. Empty lines
  // stay in the result. The list holds kMaxEntryLines lines; further lines
  // are dropped.
  std::vector<std::string> finish();

 private:
  enum class State { kFirst, kSecond, kRest };
  int width_;
  State state_ = State::kFirst;
  std::string description_;
  std::vector<std::string> lines_;
};

}  // namespace kobrix
