/*
 * Turns a description file's bytes into an entry's description and extended lines.
 * description_file_lines first cuts a SAUCE record from the end, then splits the rest at CR LF, CR
 * or LF and stops at a Ctrl-Z. DescriptionFile takes those lines in order through add_line and
 * finishes with finish(), which rewraps. Each line is cleaned by clean_description_line, which
 * runs the ANSI stripping only when the line holds an ESC byte.
 */
#include "fms/description_file.h"

#include <algorithm>

#include "fms/fms_records.h"
#include "fms/rewrap.h"
#include "platform/text.h"

namespace kobrix {

int wrap_width(int description_width) {
  // For example, D = 40 gives 70, while D = 46 gives 76 and is capped at 74.
  return std::min(description_width + 30, 74);
}

namespace {

constexpr char kEscape = 27;
constexpr char kEndOfText = 26;
constexpr size_t kSauceSize = 128;
constexpr size_t kSauceCommentCount = 104;  // offset of the comment line count
constexpr size_t kSauceCommentLine = 64;
constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";

bool in_range(char c, char first, char last) {
  return c >= first && c <= last;
}

}  // namespace

std::string strip_ansi_escapes(std::string_view line) {
  std::string kept;
  kept.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == kEscape && i + 1 < line.size() && line[i + 1] == '[') {
      size_t j = i + 2;
      while (j < line.size() && in_range(line[j], '0', '?')) ++j;
      while (j < line.size() && in_range(line[j], ' ', '/')) ++j;
      // A sequence is skipped only when its final byte is present; otherwise the ESC is copied
      // like any byte, so "cut \x1b[1;33" keeps "[1;33" after cleaning.
      if (j < line.size() && in_range(line[j], '@', '~')) {
        i = j + 1;
        continue;
      }
    }
    kept += line[i++];
  }
  return kept;
}

std::string clean_description_line(std::string_view line) {
  std::string unescaped;
  // The view is pointed at `unescaped`, which lives to the end of the function, so the loop below
  // reads valid storage.
  if (line.find(kEscape) != std::string_view::npos) line = unescaped = strip_ansi_escapes(line);
  std::string kept;
  for (char c : line) {
    // Casting to unsigned makes bytes of 128 and above compare as large, so they are dropped
    // rather than passing as negative values.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) kept += c;
  }
  return trim(kept);
}

size_t length_without_sauce(std::string_view text) {
  if (text.size() < kSauceSize) return text.size();
  size_t record = text.size() - kSauceSize;
  if (text.substr(record, kSauceId.size()) != kSauceId) return text.size();
  size_t end = record;
  // The count byte sits 104 bytes into the record. With a count of 2 the block is 5 + 2 * 64 = 133
  // bytes, and it is cut only if "COMNT" starts exactly there; `block <= end` keeps the
  // subtraction from underflowing.
  size_t comments = static_cast<unsigned char>(text[record + kSauceCommentCount]);
  size_t block = kCommentId.size() + comments * kSauceCommentLine;
  if (comments > 0 && block <= end && text.substr(end - block, kCommentId.size()) == kCommentId) {
    end -= block;
  }
  if (end > 0 && text[end - 1] == kEndOfText) --end;
  return end;
}

std::vector<std::string> description_file_lines(std::string_view text) {
  text = text.substr(0, length_without_sauce(text));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(std::string_view("\r\n\x1a", 3), pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    // Only a non-empty partial line before the Ctrl-Z is kept: "One\x1aTwo" gives {"One"}.
    if (text[end] == kEndOfText) {
      if (end > pos) lines.emplace_back(text.substr(pos, end - pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
    // CR LF counts as one line end. A trailing line end adds no empty line, because the loop stops
    // at the end: "One\r\n\r\n" gives {"One", ""}.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

void DescriptionFile::add_line(std::string_view line) {
  switch (state_) {
    case State::kFirst:
      description_ = clean_description_line(line);
      // An empty first line hands the description to the second line, which is taken even if it is
      // empty too.
      state_ = description_.empty() ? State::kSecond : State::kRest;
      return;
    case State::kSecond:
      description_ = clean_description_line(line);
      state_ = State::kRest;
      return;
    case State::kRest:
      break;
  }
  // Once the cap is reached, lines are dropped before any joining, so the last kept line takes in
  // nothing more.
  if (lines_.size() >= kMaxEntryLines) return;
  lines_.push_back(clean_description_line(line));
  size_t n = lines_.size();
  // The comparison is signed, so a width below 10 joins nothing. With W = 74, a 63-byte line is
  // joined and a 64-byte line is not.
  if (n >= 2 && static_cast<long>(lines_[n - 2].size()) < static_cast<long>(width_) - 10) {
    lines_[n - 2] += ' ';
    lines_[n - 2] += lines_[n - 1];
    lines_.pop_back();
  }
}

std::vector<std::string> DescriptionFile::finish() {
  // The trailing empty line is added only while the list is below the cap.
  if (lines_.size() < kMaxEntryLines) lines_.emplace_back();
  rewrap(lines_, width_);
  return std::move(lines_);
}

}  // namespace kobrix
