#include "ffs/location_table.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

TEST(LocationTable, FindsTheFirstMatchAndAppendsNewDirectories) {
  std::vector<std::string> table = {"C:\\A\\", "C:\\B\\", "C:\\A\\"};
  LocationTable locations(table, 5);
  struct Step {
    const char* directory;
    bool ok, added;
    uint32_t number;
  };
  const Step steps[] = {
      {"", true, false, 0},         // nothing current yet: the empty text is 0
      {"C:\\A\\", true, false, 1},  // first of two equal entries
      {"C:\\B\\", true, false, 2},
      {"c:\\b\\", true, true, 4},  // case counts
      {"C:\\B\\", true, false, 2},
      {"", true, true, 5},             // the empty text, once another was current
      {"C:\\NEW\\", false, false, 0},  // table full
      {"", true, false, 5},
  };
  for (const Step& s : steps) {
    LocationTable::Result r = locations.lookup(s.directory);
    EXPECT_EQ(r.ok, s.ok) << s.directory;
    EXPECT_EQ(r.added, s.added) << s.directory;
    if (s.ok) {
      EXPECT_EQ(r.number, s.number) << s.directory;
    }
  }
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(locations.directory(4), "c:\\b\\");
  EXPECT_EQ(locations.directory(0), "");
  EXPECT_EQ(locations.directory(99), "");
}

}  // namespace
}  // namespace kobrix
