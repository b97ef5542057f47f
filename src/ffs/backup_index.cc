/*
 * Collects one entry per backup record (its name key, record number and date-added bytes) through
 * add(), sorts the entries by name in finish(), and then answers find() by binary search on the
 * name and number together. find() therefore needs finish() to have run after the last add().
 */
#include "ffs/backup_index.h"

#include <algorithm>
#include <tuple>

namespace kobrix {
namespace {

// Copies the first kNameWidth bytes without a length check, so callers pass records at least that
// long.
std::array<char, kNameWidth> name_key(std::string_view record) {
  std::array<char, kNameWidth> key{};
  std::copy_n(record.begin(), kNameWidth, key.begin());
  return key;
}

}  // namespace

void BackupIndex::add(uint32_t number, std::string_view record) {
  if (record.size() < kDateAddedOffset + kDateAddedWidth) return;
  Entry entry{name_key(record), number, {}};
  std::copy_n(record.begin() + kDateAddedOffset, kDateAddedWidth, entry.date_added.begin());
  entries_.push_back(entry);
}

void BackupIndex::finish() {
  // Stable on equal names: the numbers were added in ascending order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

BackupIndex::Match BackupIndex::find(std::string_view name_field, uint32_t start) const {
  if (name_field.size() < kNameWidth) return {};
  // Searching for the pair (name, start) lands on the first entry of that name numbered start or
  // later. For example, with name entries numbered 3, 8 and 20, start 5 gives 8, and start 21 runs
  // past them onto the next name.
  auto key = std::make_tuple(name_key(name_field), start);
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const Entry& e, const auto& k) { return std::tie(e.name, e.number) < k; });
  // This name test rejects a landing on a later name or the end, which means no match.
  if (it == entries_.end() || it->name != std::get<0>(key)) return {};
  return {it->number, it->date_added};
}

}  // namespace kobrix
