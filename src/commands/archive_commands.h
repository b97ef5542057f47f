// The archivers built into the command runner: PKUNZIP, PKXARC and PKUNPAK;
// LHA, ARJ, UNRAR, ZOO and 7Z for the further formats.
//
//   PKUNZIP ARCHIVE MEMBER     (likewise PKXARC for ARC, PKUNPAK for PAK)
//   ARJ [e|x] ARCHIVE MEMBER   (likewise LHA for LZH and LHA, UNRAR for RAR,
//                               ZOO for ZOO, 7Z for 7-Zip)
//
// Extracts the one member whose name equals MEMBER (without regard to case)
// into the command's current directory, replacing a file of that name; words
// beginning with "-" or "/" are options and ignored. ARCHIVE without an
// extension gets the archiver's own (.ZIP, .ARC, .PAK, .LZH, .ARJ, .RAR, .ZOO,
// .7Z); a relative ARCHIVE is
// taken from the current directory. The member is decoded in memory and
// written under a temporary name that is then renamed over the target, so a
// failure never leaves a partial file. A member larger than 1 MiB, one that
// fails its CRC, an encrypted one or one in a method not decoded here is not
// extracted. The commands show nothing; they return 0 on success and
// non-zero otherwise.
#pragma once

#include "platform/command_runner.h"

namespace kobrix {

void register_archive_commands(BuiltinRegistry& registry);

}  // namespace kobrix
