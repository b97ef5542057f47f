// The archive formats analysed only when the configuration names their
// archiver: LZH (also .LHA), ARJ, RAR, ZOO and 7-Zip. Without their
// commands an entry of these formats is left as it is, not even looked up.
#pragma once

#include <string>
#include <string_view>

#include "core/settings.h"

namespace kobrix {

// The configured command for an entry with `extension` (upper case, without
// the dot); nullptr when the extension is none of these formats or its
// command is not set.
const std::string* further_archive_command(const Settings& s, std::string_view extension);

}  // namespace kobrix
