/*
 * Records for each tab character the first line that begins with it, then fills the unused slots
 * from the nearest used slot after them, or with 1.
 */
#include "ffs/tab_file.h"

namespace kobrix {

void note_tab_line(TabSlots& slots, char first, uint32_t line_number) {
  size_t k = kTabCharacters.find(first);
  if (k == std::string_view::npos) return;
  if (slots[k] == 0) slots[k] = static_cast<int16_t>(static_cast<uint16_t>(line_number));
}

void fill_tab_slots(TabSlots& slots) {
  for (size_t k = 0; k < kTabSlots && slots[k] == 0; ++k) slots[k] = 1;
  int16_t carried = 0;
  // Walks backward, so carried holds the nearest filled slot after k.
  for (size_t k = kTabSlots; k-- > 0;) {
    if (slots[k] == 0) slots[k] = carried != 0 ? carried : 1;
    carried = slots[k];
  }
}

}  // namespace kobrix
