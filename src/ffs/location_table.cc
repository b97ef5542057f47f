/*
 * Maps directory text to location numbers starting at 1. A hash index is built over the caller's
 * vector, which new locations are appended to.
 */
#include "ffs/location_table.h"

namespace kobrix {

namespace {
// Returned by reference for location 0 and for unknown numbers, so it must outlive every call.
const std::string kNoDirectory;
}

LocationTable::LocationTable(std::vector<std::string>& table, size_t capacity)
    : table_(table), capacity_(capacity) {
  index_.reserve(table_.size());
  for (size_t i = 0; i < table_.size(); ++i) {
    // emplace leaves an existing key alone, so a duplicate keeps its lowest number.
    index_.emplace(table_[i], static_cast<uint32_t>(i + 1));  // the first one wins
  }
}

const std::string& LocationTable::directory(uint32_t number) const {
  if (number == 0 || number > table_.size()) return kNoDirectory;
  return table_[number - 1];
}

LocationTable::Result LocationTable::lookup(std::string_view directory_text) {
  // At first current_ is 0, and its directory is empty, so "" gives 0 until another location
  // becomes current.
  if (directory_text == directory(current_)) return {true, false, current_};
  std::string key(directory_text);
  auto found = index_.find(key);
  if (found != index_.end()) {
    current_ = found->second;
    return {true, false, current_};
  }
  // When the table is full, the default Result is returned (not ok, number 0) and current_ stays
  // as it was.
  if (table_.size() >= capacity_) return {};
  table_.push_back(key);
  current_ = static_cast<uint32_t>(table_.size());
  index_.emplace(std::move(key), current_);
  return {true, true, current_};
}

}  // namespace kobrix
