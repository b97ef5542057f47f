// The fixed screens of a run: banner and splash, the moving words that close
// it (all done, or aborted), and the heading and running counter every phase
// shows. Each animation step pauses 100 units; in plain mode the pauses are
// skipped and the line shows the last frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/console.h"

namespace kobrix {

// The column the phases' running counters stand in.
inline constexpr int kCounterColumn = 50;

// A phase heading: `title` in brown, then what the phase works on in light
// cyan ("Sorting " "C:\BBS\FIDX.DEF"). The cursor stays after it, the colour
// light cyan.
void show_heading(Console& console, std::string_view title, std::string_view object);

// The running count `n` at the counter column, as " 7 ".
void show_counter(Console& console, int64_t n);

// The column after the counter `n` as show_counter() writes it: where the
// words that go with the count begin ("Files Verified").
int after_counter(int64_t n);

// Clears the screen, shows the banner line, a blank line and the splash
// animation; the cursor stays on the splash line.
void show_banner_and_splash(Console& console);

// " =All Done!= " moving from column 65 to column 1 (on green).
void closing_animation(Console& console);

// " =KOBRIX Aborted!= " moving from column 59 to column 1 (on red).
void abort_animation(Console& console);

}  // namespace kobrix
