#include "fms/rewrap.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace kobrix {
namespace {

// Characters the re-wrap may move before it gives up on a hostile list.
constexpr size_t kWorkBudget = size_t{1} << 22;

// The line after the one being cut. Text is put in front of it once per cut,
// so it is kept reversed: putting text in front is then an append.
class NextLine {
 public:
  void load(std::string_view text) { reversed_.assign(text.rbegin(), text.rend()); }
  std::string text() const { return std::string(reversed_.rbegin(), reversed_.rend()); }
  size_t size() const { return reversed_.size(); }
  bool empty() const { return reversed_.empty(); }
  bool begins_with_two_blanks() const {
    size_t n = reversed_.size();
    return n >= 2 && reversed_[n - 1] == ' ' && reversed_[n - 2] == ' ';
  }
  size_t quote_end() const {
    size_t n = reversed_.size();
    size_t start = (n >= 3 && reversed_[n - 3] == '>') ? 2 : 0;
    for (size_t k = start; k < n; ++k) {
      if (reversed_[n - 1 - k] != '>') return k + 1;
    }
    return 0;
  }
  void drop_front(size_t count) { reversed_.resize(reversed_.size() - std::min(count, size())); }
  void put_front(std::string_view text) { reversed_.append(text.rbegin(), text.rend()); }

 private:
  std::string reversed_;
};

void strip_trailing_blanks(std::string& line) {
  size_t end = line.find_last_not_of(' ');
  line.resize(end == std::string::npos ? 0 : end + 1);
}

size_t longest_word(std::string_view text) {
  size_t longest = 0;
  size_t run = 0;
  for (char c : text) {
    run = c == ' ' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

bool prefix_leaves_room(std::string_view line, size_t prefix_length, size_t width) {
  if (prefix_length + 1 < width) return true;
  if (prefix_length >= width) return false;
  return prefix_length + longest_word(line.substr(prefix_length)) <= width;
}

size_t quote_end(std::string_view line) {
  size_t start = (line.size() >= 3 && line[2] == '>') ? 2 : 0;
  for (size_t k = start; k < line.size(); ++k) {
    if (line[k] != '>') return k + 1;
  }
  return 0;
}

void rewrap(std::vector<std::string>& lines, int width) {
  const size_t w = width < 1 ? 1 : static_cast<size_t>(width);
  const size_t threshold = static_cast<size_t>(std::lround(0.4 * static_cast<double>(w) + 1.0));
  if (lines.size() > kMaxEntryLines) lines.resize(kMaxEntryLines);
  size_t budget = kWorkBudget;

  // Index i is line i + 1 of the list; lines.size() is n.
  for (size_t i = 0; i < lines.size() && lines.size() < kMaxEntryLines && budget > 0; ++i) {
    NextLine next;
    bool next_loaded = false;
    // Whether line i passes its quote prefix on, decided at its first cut
    // (the cuts only shorten the line behind the prefix).
    std::optional<bool> keeps_prefix;
    // Line i + 1 is written back, or added as the new last line when line i
    // was the last one (the carried text forms a new last line).
    auto store_next = [&] {
      if (i + 1 < lines.size()) {
        lines[i + 1] = next.text();
      } else {
        lines.push_back(next.text());
      }
    };

    while (budget > 0) {
      std::string& line = lines[i];
      strip_trailing_blanks(line);
      if (line.size() <= w) break;

      size_t last_blank = line.rfind(' ');
      size_t b = last_blank == std::string::npos ? 0 : last_blank + 1;
      size_t p = quote_end(line);
      if (!next_loaded) {
        next.load(i + 1 < lines.size() ? std::string_view(lines[i + 1]) : std::string_view());
        next_loaded = true;
      }
      size_t p2 = next.quote_end();
      if (!keeps_prefix) {
        size_t length = p > 1 && line[p - 1] == ' ' ? p : (p > 0 ? p - 1 : 0);
        keeps_prefix = prefix_leaves_room(line, length, w);
      }
      // A line that passes no prefix on is unquoted text to the next line.
      size_t p_next = *keeps_prefix || p == 0 ? p : 1;
      if (next.begins_with_two_blanks() || (p2 > 0 && p2 != p_next)) {
        // The next line (with any text already carried into it) moves down
        // behind a new empty line; a line pushed beyond the list is dropped.
        budget -= std::min(budget, next.size());
        store_next();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
        if (lines.size() > kMaxEntryLines) lines.pop_back();
        next.load({});
      }
      std::string& cut = lines[i];  // the insert may have moved the lines
      if (p > 1 && cut[p - 1] == ' ') ++p;
      size_t prefix_length = p > 0 ? p - 1 : 0;
      if (!*keeps_prefix) prefix_length = 0;
      std::string prefix = cut.substr(0, prefix_length);
      std::string_view separator = next.empty() ? "" : " ";
      std::string carry;
      // A last blank inside the prefix would leave the line nothing but its
      // prefix and send the word on behind the same prefix for ever: the word
      // is hyphenated instead.
      if (b < threshold || (prefix_length > 0 && b <= prefix_length)) {
        carry = cut.substr(w - 1);
        cut.resize(w - 1);
        cut += '-';
      } else {
        carry = cut.substr(b);
        cut.resize(b - 1);
      }
      next.drop_front(prefix_length);
      next.put_front(separator);
      next.put_front(carry);
      next.put_front(prefix);
      budget -= std::min(budget, prefix_length + carry.size() + 1);
    }
    if (next_loaded) store_next();
  }
  if (lines.size() > kMaxEntryLines) lines.resize(kMaxEntryLines);
}

}  // namespace kobrix
