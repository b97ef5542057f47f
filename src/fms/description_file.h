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

// Drops every byte below 32 or above 126, then the blanks at both ends.
std::string clean_description_line(std::string_view line);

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
