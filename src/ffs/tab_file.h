// The tab file: for each of the characters 0-9 and A-Z the number of the
// first name record that begins with it.
#pragma once

#include <array>
#include <cstdint>

#include "ffs/ffs_records.h"

namespace kobrix {

using TabSlots = std::array<int16_t, kTabSlots>;

// Notes line `line_number` (its low 16 bits) beginning with `first` in its
// slot when that slot is still 0. Other characters set no slot.
void note_tab_line(TabSlots& slots, char first, uint32_t line_number);

// Fills the slots still 0: those before the first character that occurs get
// 1; every other empty slot gets the value of the nearest filled slot after
// it, or 1 when there is none.
void fill_tab_slots(TabSlots& slots);

}  // namespace kobrix
