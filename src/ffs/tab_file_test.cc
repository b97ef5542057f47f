#include "ffs/tab_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kobrix {
namespace {

TabSlots tab_of(const std::string& first_characters) {
  TabSlots slots{};
  uint32_t line = 0;
  for (char c : first_characters) note_tab_line(slots, c, ++line);
  fill_tab_slots(slots);
  return slots;
}

TEST(TabFile, WorkedExample) {
  // Records 1-5 begin with A, 6-9 with C, 10-12 with X.
  TabSlots slots = tab_of("AAAAACCCCXXX");
  TabSlots expected{};
  for (size_t k = 0; k < kTabSlots; ++k) {
    char c = kTabCharacters[k];
    expected[k] = c <= 'A' ? 1 : c <= 'C' ? 6 : c <= 'X' ? 10 : 1;
  }
  EXPECT_EQ(slots, expected);
}

TEST(TabFile, EmptyAndUnlistedCharacters) {
  TabSlots ones;
  ones.fill(1);
  EXPECT_EQ(tab_of(""), ones);
  // "_" and "$" set no slot but count as lines; lower case is not a tab character.
  TabSlots slots = tab_of("_$a0");
  EXPECT_EQ(slots[0], 4);
  EXPECT_EQ(slots[35], 1);
}

TEST(TabFile, SlotsHoldTheLowSixteenBits) {
  TabSlots slots{};
  note_tab_line(slots, 'B', 40000);
  note_tab_line(slots, 'B', 40001);
  EXPECT_EQ(slots[11], static_cast<int16_t>(40000 - 65536));
}

}  // namespace
}  // namespace kobrix
