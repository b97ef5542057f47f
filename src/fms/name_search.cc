#include "fms/name_search.h"

#include <algorithm>

#include "platform/text.h"

namespace kobrix {

namespace {
// The characters with a tab slot, in slot order.
constexpr std::string_view kSlotCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}  // namespace

void NameTable::add(std::string_view name) {
  name = name.substr(0, std::min(name.size(), width_));
  names_.append(name);
  names_.append(width_ - name.size(), ' ');
  ++count_;
  indexed_ = false;
}

std::string_view NameTable::name(int64_t n) const {
  if (n < 1 || n > count_) return {};
  return std::string_view(names_).substr(static_cast<size_t>(n - 1) * width_, width_);
}

// The records mostly come sorted by name already (a sorted file with a few
// records appended), so only the part after the sorted run is sorted and
// then merged in; both steps keep equal names in number order.
void NameTable::build_index() const {
  order_.resize(count_);
  for (uint32_t i = 0; i < count_; ++i) order_[i] = i + 1;
  auto by_name = [this](uint32_t a, uint32_t b) { return name(a) < name(b); };
  auto sorted_end = std::is_sorted_until(order_.begin(), order_.end(), by_name);
  std::stable_sort(sorted_end, order_.end(), by_name);
  std::inplace_merge(order_.begin(), sorted_end, order_.end(), by_name);
  indexed_ = true;
}

uint32_t NameTable::first_from(std::string_view key, int64_t from) const {
  if (!indexed_) build_index();
  std::string k = fit(key, width_);
  if (from < 1) from = 1;
  // Records of equal names stand in number order within the index.
  auto it = std::lower_bound(order_.begin(), order_.end(), from, [&](uint32_t rec, int64_t f) {
    int c = name(rec).compare(k);
    return c < 0 || (c == 0 && rec < f);
  });
  if (it != order_.end() && name(*it) == k) return *it;
  return 0;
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
  return names.first_from(key, from);
}

}  // namespace kobrix
