#include "ffs/backup_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kobrix {
namespace {

std::string record(char name, char date) {
  std::string r = std::string(1, name) + std::string(11, ' ') + "   1" + std::string(3, date);
  return r + "\r\n";
}

// The index must answer exactly as the forward search from `start` does,
// also when the backup is not sorted and names repeat.
TEST(BackupIndex, AgreesWithTheForwardSearch) {
  std::mt19937 random(7);
  std::vector<std::string> backup;
  for (int i = 0; i < 300; ++i) {
    backup.push_back(
        record(static_cast<char>('A' + random() % 12), static_cast<char>('!' + i % 90)));
  }
  backup.push_back("SHORT");  // a trailing partial record
  BackupIndex index;
  for (size_t n = 0; n < backup.size(); ++n) index.add(static_cast<uint32_t>(n + 1), backup[n]);
  index.finish();

  for (int query = 0; query < 2000; ++query) {
    std::string name = record(static_cast<char>('A' + random() % 14), ' ');
    uint32_t start = 1 + random() % 310;
    uint32_t expected = 0;
    for (size_t n = start; n <= backup.size(); ++n) {
      if (backup[n - 1].size() >= 19 && backup[n - 1].compare(0, 12, name, 0, 12) == 0) {
        expected = static_cast<uint32_t>(n);
        break;
      }
    }
    BackupIndex::Match match = index.find(name, start);
    ASSERT_EQ(match.number, expected) << name.substr(0, 1) << " from " << start;
    if (expected != 0) {
      EXPECT_EQ(std::string(match.date_added.begin(), match.date_added.end()),
                backup[expected - 1].substr(16, 3));
    }
  }
}

}  // namespace
}  // namespace kobrix
