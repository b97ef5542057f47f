#include "commands/qsort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"

namespace kobrix {
namespace {

struct SortKey {
  size_t start = 0;                  // 0-based first column
  size_t width = std::string::npos;  // npos: to the end of the line
  bool descending = false;
  bool year = false;  // two digits read as a year in the century window
};

bool parse_number(std::string_view text, size_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

// Options are "/"-led keys, separated by blanks or written together.
bool parse_options(std::string_view options, std::vector<SortKey>& keys, std::string* error) {
  size_t i = 0;
  while (i < options.size()) {
    if (options[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < options.size() && options[end] != ' ' && options[end] != '/') ++end;
    std::string_view word = options.substr(i, end - i);
    i = end;
    SortKey key;
    std::string_view body = word.substr(1);
    if (word[0] != '/') body = {};
    if (!body.empty() && body[0] == '-') {
      key.descending = true;
      body.remove_prefix(1);
    }
    size_t colon = body.find(':');
    size_t column = 0;
    bool ok = word[0] == '/' && parse_number(body.substr(0, colon), column) && column >= 1;
    if (ok && colon != std::string_view::npos) {
      std::string_view size = body.substr(colon + 1);
      if (size == "Y" || size == "y") {
        key.year = true;
        key.width = 2;
      } else {
        size_t width = 0;
        ok = parse_number(size, width) && width >= 1;
        key.width = width;
      }
    }
    if (!ok) {
      if (error) *error = "QSORT: bad option " + std::string(word);
      return false;
    }
    key.start = column - 1;
    keys.push_back(key);
  }
  return true;
}

std::string_view key_of(std::string_view line, const SortKey& key) {
  if (key.start >= line.size()) return {};
  return line.substr(key.start, key.width);
}

// A year key's order: two digits are a year, 80-99 1980-1999 and 00-79
// 2000-2079; anything else (a blank date, a short line) comes before every
// year and compares as text, shorter first. Below 2^24.
uint32_t year_rank(std::string_view two) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (two.size() == 2 && digit(two[0]) && digit(two[1])) {
    uint32_t yy = static_cast<uint32_t>((two[0] - '0') * 10 + (two[1] - '0'));
    return 0x10000u + (yy < 80 ? 2000 + yy : 1900 + yy);
  }
  uint32_t rank = 0;
  for (size_t i = 0; i < 2; ++i) {
    rank = rank * 257 + (i < two.size() ? static_cast<unsigned char>(two[i]) + 1u : 0u);
  }
  return rank;
}

// Unsigned bytes, a shorter text first when it is the start of the other;
// a year key by its year.
int compare_key(std::string_view a, std::string_view b, const SortKey& key) {
  if (key.year) {
    uint32_t ra = year_rank(a);
    uint32_t rb = year_rank(b);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
  return a.compare(b);
}

// A line of the data: its text runs from `start` for `length` bytes and is
// followed by its line end ("\r\n" or "\n"), or by nothing at the end.
struct Span {
  size_t start = 0;
  size_t length = 0;
};

// What is sorted: a line's number in the data and its first key bytes
// (prefix_of); small, so that the sort moves little.
struct Item {
  uint64_t prefix = 0;
  uint32_t index = 0;
};

// The first bytes of the leading keys of `line`, big-endian in 64 bits,
// zeros after the last: of the first key only when it is descending, else
// of the ascending keys from the first on, as long as each before is
// present at its full width. Two lines whose prefixes differ compare in
// that order (reversed for a descending first key); equal prefixes decide
// nothing.
uint64_t prefix_of(std::string_view line, const std::vector<SortKey>& keys) {
  uint64_t prefix = 0;
  size_t used = 0;
  for (const SortKey& key : keys) {
    if (key.descending && &key != &keys.front()) break;
    std::string_view bytes = key_of(line, key);
    char rank_bytes[3];
    if (key.year) {
      uint32_t rank = year_rank(bytes);
      rank_bytes[0] = static_cast<char>(rank >> 16);
      rank_bytes[1] = static_cast<char>(rank >> 8);
      rank_bytes[2] = static_cast<char>(rank);
      bytes = std::string_view(rank_bytes, 3);
    }
    size_t take = std::min(bytes.size(), sizeof prefix - used);
    for (size_t i = 0; i < take; ++i) {
      prefix |= uint64_t{static_cast<unsigned char>(bytes[i])}
                << (8 * (sizeof prefix - 1 - used - i));
    }
    used += take;
    if (key.descending || key.width == std::string::npos ||
        (!key.year && bytes.size() < key.width) || used == sizeof prefix) {
      break;
    }
  }
  return prefix;
}

// Splits `data` into lines at LF. A Ctrl-Z after the last line end is
// left out of the lines: it is `tail`.
std::vector<Span> split_lines(std::string_view data, std::string_view& tail) {
  std::vector<Span> lines;
  tail = {};
  size_t pos = 0;
  while (pos < data.size()) {
    size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) {
      if (data.substr(pos) == "\x1a") {
        tail = data.substr(pos);
      } else {
        lines.push_back({pos, data.size() - pos});
      }
      break;
    }
    size_t text_end = (lf > pos && data[lf - 1] == '\r') ? lf - 1 : lf;
    lines.push_back({pos, text_end - pos});
    pos = lf + 1;
  }
  return lines;
}

bool is_relative(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return false;
  return name.empty() || (name[0] != '\\' && name[0] != '/');
}

// A name for the sorted copy beside `name`: same directory and base name,
// extension "$QS" ("$QT" when the file itself is named so).
std::string temporary_name(const std::string& name) {
  size_t dir_end = name.find_last_of("\\/:");
  size_t base_start = dir_end == std::string::npos ? 0 : dir_end + 1;
  std::string base = name.substr(base_start);
  base = base.substr(0, base.find('.'));
  if (base.empty()) base = "QSORT";
  std::string upper_ext = name.substr(std::min(name.size(), name.find_last_of('.') + 1));
  for (char& c : upper_ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  std::string ext = upper_ext == "$QS" ? ".$QT" : ".$QS";
  return name.substr(0, base_start) + base + ext;
}

}  // namespace

int qsort_command(FileSystem& fs, const std::vector<std::string>& args,
                  const std::string& current_directory) {
  if (args.empty()) return kGeneralFailure;
  std::string name = args[0];
  if (!current_directory.empty() && is_relative(name)) name = current_directory + name;
  std::string options;
  for (size_t i = 1; i < args.size(); ++i) options += args[i] + " ";

  std::string data;
  if (int rc = read_whole_file(fs, name, data); rc != kOk) return rc;
  if (qsort_lines(data, options, nullptr) != 0) return kGeneralFailure;

  std::string temp = temporary_name(name);
  int rc = write_whole_file(fs, temp, data);
  if (rc == kOk) rc = fs.rename_file(temp, name);
  if (rc != kOk) fs.delete_file(temp);
  return rc;
}

int qsort_lines(std::string& data, std::string_view options, std::string* error) {
  std::vector<SortKey> keys;
  if (!parse_options(options, keys, error)) return 1;
  if (keys.empty()) keys.push_back(SortKey{});

  std::string_view tail;
  std::vector<Span> lines = split_lines(data, tail);
  if (lines.size() > UINT32_MAX) {
    if (error) *error = "QSORT: too many lines";
    return 1;
  }
  const std::string_view text(data);
  auto text_of = [&](const Item& item) {
    const Span& line = lines[item.index];
    return text.substr(line.start, line.length);
  };
  std::vector<Item> order(lines.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    order[i] = Item{prefix_of(text_of(Item{0, i}), keys), i};
  }
  const bool descending = keys.front().descending;
  auto before = [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return descending ? a.prefix > b.prefix : a.prefix < b.prefix;
    std::string_view ta = text_of(a);
    std::string_view tb = text_of(b);
    for (const SortKey& key : keys) {
      int c = compare_key(key_of(ta, key), key_of(tb, key), key);
      if (c != 0) return key.descending ? c > 0 : c < 0;
    }
    return false;
  };
  // Files often come sorted up to a few lines added at the end: only those
  // are sorted, then merged in. Both steps keep equal lines in file order.
  auto sorted_end = std::is_sorted_until(order.begin(), order.end(), before);
  std::stable_sort(sorted_end, order.end(), before);
  std::inplace_merge(order.begin(), sorted_end, order.end(), before);

  std::string sorted;
  sorted.reserve(data.size() + 2);
  for (const Item& item : order) {
    const Span& line = lines[item.index];
    size_t end = line.start + line.length;
    sorted.append(text.substr(line.start, line.length));
    sorted.append(end < text.size() && text[end] == '\n' ? std::string_view("\n")
                                                         : std::string_view("\r\n"));
  }
  sorted.append(tail);
  data.swap(sorted);
  return 0;
}

void register_qsort(BuiltinRegistry& registry) {
  registry.add("QSORT", qsort_command);
}

}  // namespace kobrix
