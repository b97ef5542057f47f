#include "fms/name_search.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/text.h"

namespace kobrix {

namespace {
// The characters with a tab slot, in slot order.
constexpr std::string_view kSlotCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}  // namespace

void NameTable::Builder::add(std::string_view name) {
  name = name.substr(0, std::min(name.size(), width_));
  names_.append(name);
  names_.append(width_ - name.size(), ' ');
  ++count_;
}

NameTable NameTable::Builder::build() && {
  return NameTable(width_, count_, std::move(names_));
}

NameTable::NameTable(size_t width, uint32_t count, std::string names)
    : width_(width), count_(count), names_(std::move(names)) {
  build_index();
}

std::string_view NameTable::name(int64_t n) const {
  if (n < 1 || n > count_) return {};
  return std::string_view(names_).substr(static_cast<size_t>(n - 1) * width_, width_);
}

// The records mostly come sorted by name already: a sorted table is its own
// order. Otherwise only the part after the sorted run is sorted and then
// merged in; both steps keep equal names in number order.
void NameTable::build_index() {
  auto by_name = [this](uint32_t a, uint32_t b) { return name(a) < name(b); };
  sorted_ = true;
  for (uint32_t n = 2; n <= count_ && sorted_; ++n) sorted_ = !by_name(n, n - 1);
  order_.clear();
  if (!sorted_) {
    order_.resize(count_);
    for (uint32_t i = 0; i < count_; ++i) order_[i] = i + 1;
    auto sorted_end = std::is_sorted_until(order_.begin(), order_.end(), by_name);
    std::stable_sort(sorted_end, order_.end(), by_name);
    std::inplace_merge(order_.begin(), sorted_end, order_.end(), by_name);
  }

  uint32_t spans = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    if (i == 0 || name(at(i)) != name(at(i - 1))) ++spans;
  }
  size_t capacity = 16;
  while (capacity < 2 * static_cast<size_t>(spans)) capacity *= 2;
  slots_.assign(capacity, Span{});
  for (uint32_t i = 0; i < count_;) {
    std::string_view n = name(at(i));
    uint32_t end = i + 1;
    while (end < count_ && name(at(end)) == n) ++end;
    size_t h = std::hash<std::string_view>{}(n) & (capacity - 1);
    while (slots_[h].count != 0) h = (h + 1) & (capacity - 1);
    slots_[h] = Span{i, end - i};
    i = end;
  }
}

NameTable::Span NameTable::span_of(std::string_view fitted_key) const {
  size_t mask = slots_.size() - 1;
  if (slots_.empty()) return {};
  for (size_t h = std::hash<std::string_view>{}(fitted_key)&mask; slots_[h].count != 0;
       h = (h + 1) & mask) {
    if (name(at(slots_[h].first)) == fitted_key) return slots_[h];
  }
  return {};
}

NameTable::Span NameTable::span(std::string_view key) const {
  if (key.size() == width_) return span_of(key);
  return span_of(fit(key, width_));
}

uint32_t NameTable::first_from(std::string_view key, int64_t from) const {
  // Mostly the record at `from` itself has the name (the callers read in the
  // order of the table or follow a pointer to the record): then it is the
  // first, found without the index.
  if (from >= 1 && from <= count_) {
    std::string_view at_from = name(from);
    size_t n = std::min(key.size(), width_);
    if (at_from.substr(0, n) == key.substr(0, n) &&
        at_from.find_first_not_of(' ', n) == std::string_view::npos) {
      return static_cast<uint32_t>(from);
    }
  }
  return first_in(span(key), from);
}

uint32_t NameTable::first_in(Span span, int64_t from) const {
  if (span.count == 0) return 0;
  // A name's records stand in number order within the order.
  uint32_t lo = span.first;
  uint32_t hi = span.first + span.count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (at(mid) < from) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < span.first + span.count ? at(lo) : 0;
}

int tab_slot(std::string_view tab, int k) {
  if (tab.size() < 72 || k < 1 || k > 36) return 0;
  auto lo = static_cast<unsigned char>(tab[2 * k - 2]);
  auto hi = static_cast<unsigned char>(tab[2 * k - 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
}

uint32_t name_search(const NameTable& names, std::string_view line, NameSearch variant,
                     std::string_view tab, const std::function<void()>& poll) {
  std::string key = fit(line.substr(0, std::min(kEntryNameWidth, line.size())), kEntryNameWidth);
  std::string trimmed;
  std::string_view compare_with = line;
  if (variant == NameSearch::kReindexing) {
    trimmed = trim(key);
    compare_with = trimmed;
  }

  // Bounds: both are record numbers, so the search works with 32-bit values.
  int64_t lo = 0;
  int64_t hi = names.count();
  size_t p = kSlotCharacters.find(key[0]);
  if (tab.size() >= 72 && p != std::string_view::npos) {
    int k = static_cast<int>(p) + 1;
    if (int slot = tab_slot(tab, k); slot >= 1) lo = slot - 1;
    if (k < 36) {
      if (int slot = tab_slot(tab, k + 1); slot >= 1) hi = slot;
    }
  }

  // Without a tab record the analysis reads the file in order only.
  bool binary = hi >= 1 && (variant != NameSearch::kAnalysis || tab.size() >= 72);

  // What the probes would give, where it is known without making them. A
  // search can only end on a record of the key's name; without a binary
  // phase it gives the first one. A name held by one record is found by the
  // probes or else by the linear phase over the whole file. The verification
  // reads on from its last probe only; in a table sorted by name the probes
  // find the one record when it lies within the bounds and every probe
  // compares with the line as with the key.
  NameTable::Span span = names.span(key);
  uint32_t held = span.count;
  bool known = held == 0 || !binary || (held == 1 && variant != NameSearch::kVerification);
  if (!known && held == 1 && names.width() == kEntryNameWidth && line.size() >= kEntryNameWidth &&
      names.sorted()) {
    int64_t only = names.first_in(span, 1);
    known = lo < only && only <= hi && hi <= names.count();
  }
  if (known) {
    if (poll) poll();
    return held == 0 ? 0 : names.first_in(span, 1);
  }

  int64_t mid = 1;
  if (binary) {
    for (;;) {
      if (poll) poll();
      mid = (lo + hi + 1) / 2;  // INT(hi / 2 + lo / 2 + 0.5) for bounds >= 0
      std::string_view probe = names.name(mid);
      if (probe == key) return static_cast<uint32_t>(mid);
      if (hi - lo < 2) break;
      if (probe.compare(compare_with) < 0) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
  }
  if (poll) poll();
  int64_t from = variant == NameSearch::kVerification ? mid : 1;
  return names.first_in(span, from);
}

}  // namespace kobrix
