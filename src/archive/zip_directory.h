// The central directory of a ZIP archive: the list of its members, with
// their sizes and where their local headers stand, kept at the end of the
// archive. Sizes and offsets that do not fit 32 bits are taken from the
// ZIP64 fields (the end record's locator and each entry's extra field 1), as
// Info-ZIP's "zip -fz" and every archiver that streams large members write
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kobrix {

struct ZipEntry {
  std::string name;  // as stored
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packed = 0;
  uint64_t size = 0;
  uint64_t header_offset = 0;  // of the member's local header
};

// Reads the central directory into `entries`, in the order stored. False
// when the archive has none that can be read (no end record, a directory
// that lies outside the archive, is too large or ends inside an entry); then
// `entries` is empty. The end record is looked for in the last bytes first,
// and behind a comment of up to 65535 bytes only when it is not there.
bool read_zip_directory(File& archive, std::vector<ZipEntry>& entries);

// Applies a ZIP64 extra field (header 1) found in `extra` to the fields of
// `entry` that are 0xFFFFFFFF, in the order size, packed size, header
// offset; `local` for a local header, which holds both sizes whenever it
// has the field. False when the field is missing or too short for them.
bool apply_zip64_extra(std::string_view extra, ZipEntry& entry, bool local);

}  // namespace kobrix
