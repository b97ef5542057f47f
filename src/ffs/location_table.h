// The location lookup of the scan: directory text -> location number. The
// table itself is the run's list of directories (location n at n - 1); a hash
// index beside it finds a directory without scanning the table, giving the
// same first match a search from location 1 upwards would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kobrix {

class LocationTable {
 public:
  // `table` holds the directories already numbered (possibly none); new ones
  // are appended to it. `capacity` is the largest location number.
  LocationTable(std::vector<std::string>& table, size_t capacity);

  struct Result {
    bool ok = false;     // false: the table is full and `directory` is new
    bool added = false;  // a new location was appended
    uint32_t number = 0;
  };

  // The location of `directory` (bytes compared exactly, case counts). The
  // current location is tried first; location 0 stands for the empty text
  // while nothing else was current. A new directory is appended and becomes
  // current.
  Result lookup(std::string_view directory);

  uint32_t current() const { return current_; }
  // The directory of location `number`; empty for 0 and unknown numbers.
  const std::string& directory(uint32_t number) const;

 private:
  std::vector<std::string>& table_;
  size_t capacity_;
  std::unordered_map<std::string, uint32_t> index_;
  uint32_t current_ = 0;
};

}  // namespace kobrix
