#include "fms/rewrap.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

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
      if (next.begins_with_two_blanks() || (p2 > 0 && p2 != p)) {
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
      std::string prefix = cut.substr(0, prefix_length);
      std::string_view separator = next.empty() ? "" : " ";
      std::string carry;
      if (b < threshold) {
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
