// The fixed screens of a run: banner and splash, and the moving words that
// close it (all done, or aborted). Each animation step pauses 100 units; in
// plain mode the pauses are skipped and the line shows the last frame.
#pragma once

#include "core/console.h"

namespace kobrix {

// Clears the screen, shows the banner line, a blank line and the splash
// animation; the cursor stays on the splash line.
void show_banner_and_splash(Console& console);

// " =All Done!= " moving from column 65 to column 1 (on green).
void closing_animation(Console& console);

// " =KOBRIX Aborted!= " moving from column 59 to column 1 (on red).
void abort_animation(Console& console);

}  // namespace kobrix
