// An index of the previous name file (the backup) for the re-indexing: finds
// the first backup record at or after a given record whose name equals a
// given name, exactly as a forward search from there would, in O(log n).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ffs/ffs_records.h"

namespace kobrix {

class BackupIndex {
 public:
  // Adds backup record `number` (numbers ascending); records too short to
  // hold a name and a date-added field are left out.
  void add(uint32_t number, std::string_view record);
  // Call once after the last add().
  void finish();

  struct Match {
    uint32_t number = 0;  // 0: none
    std::array<char, kDateAddedWidth> date_added{};
  };
  // The first record numbered `start` or later whose 12-character name
  // equals that of `name_field`.
  Match find(std::string_view name_field, uint32_t start) const;

 private:
  struct Entry {
    std::array<char, kNameWidth> name;
    uint32_t number;
    std::array<char, kDateAddedWidth> date_added;
  };
  std::vector<Entry> entries_;
};

}  // namespace kobrix
