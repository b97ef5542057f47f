#include "fms/description_file.h"

#include <algorithm>

#include "fms/fms_records.h"
#include "fms/rewrap.h"
#include "platform/text.h"

namespace kobrix {

int wrap_width(int description_width) {
  return std::min(description_width + 30, 74);
}

std::string clean_description_line(std::string_view line) {
  std::string kept;
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) kept += c;
  }
  return trim(kept);
}

void DescriptionFile::add_line(std::string_view line) {
  switch (state_) {
    case State::kFirst:
      description_ = clean_description_line(line);
      state_ = description_.empty() ? State::kSecond : State::kRest;
      return;
    case State::kSecond:
      description_ = clean_description_line(line);
      state_ = State::kRest;
      return;
    case State::kRest:
      break;
  }
  if (lines_.size() >= kMaxEntryLines) return;
  lines_.push_back(clean_description_line(line));
  size_t n = lines_.size();
  if (n >= 2 && static_cast<long>(lines_[n - 2].size()) < static_cast<long>(width_) - 10) {
    lines_[n - 2] += ' ';
    lines_[n - 2] += lines_[n - 1];
    lines_.pop_back();
  }
}

std::vector<std::string> DescriptionFile::finish() {
  if (lines_.size() < kMaxEntryLines) lines_.emplace_back();
  rewrap(lines_, width_);
  return std::move(lines_);
}

}  // namespace kobrix
