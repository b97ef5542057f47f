// The configuration summary shown after the configuration is read: a label,
// a dot leader to column 50 and the value from column 51, each line also
// logged (with ":") at log level 2 and above where it has a log text.
#pragma once

#include "core/run.h"

namespace kobrix {

void show_configuration_summary(Run& run);

}  // namespace kobrix
