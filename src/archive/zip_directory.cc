/*
 * Reads a ZIP archive's member list from its central directory. read_zip_directory finds the last
 * end record in the archive's tail, takes the directory's offset and size from it, or from the
 * ZIP64 end record when a 32-bit field is saturated, and bounds them by the end record. It reuses
 * the tail bytes when the directory lies inside them. It then parses each central entry into a
 * ZipEntry, widening saturated sizes and offsets through apply_zip64_extra.
 */
#include "archive/zip_directory.h"

#include <algorithm>

#include "archive/archive_bits.h"
#include "archive/archive_member.h"

namespace kobrix {
namespace {

// Central directory entry.
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralPacked = 20;
constexpr size_t kCentralSize = 24;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralExtraLength = 30;
constexpr size_t kCentralCommentLength = 32;
constexpr size_t kCentralLocalOffset = 42;

// End of central directory record; it may be followed by a comment of up to
// 65535 bytes.
constexpr size_t kEndSize = 22;
constexpr size_t kEndEntries = 10;
constexpr size_t kEndDirectorySize = 12;
constexpr size_t kEndDirectoryOffset = 16;
constexpr size_t kMaxCommentLength = 65535;
// The end record is looked for in this many last bytes first; for the small
// archives of a board they hold the whole directory too.
constexpr size_t kFirstTail = 4096;

// ZIP64 end record locator (just before the end record) and end record.
constexpr size_t kLocatorSize = 20;
constexpr size_t kLocatorEndOffset = 8;
constexpr size_t kEnd64Size = 56;
constexpr size_t kEnd64DirectorySize = 40;
constexpr size_t kEnd64DirectoryOffset = 48;

constexpr uint16_t kZip64Extra = 1;
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;

// A central directory larger than this is not read.
constexpr uint64_t kMaxDirectorySize = 16u << 20;

// False when fewer than four bytes remain at `at`, so callers may pass any position without
// checking the length first.
bool has_signature(std::string_view bytes, size_t at, char third, char fourth) {
  return bytes.size() >= at + 4 && bytes[at] == 'P' && bytes[at + 1] == 'K' &&
         bytes[at + 2] == third && bytes[at + 3] == fourth;
}

// The 32-bit value at `at` is the low half and the one at `at` + 4 the high half.
uint64_t read_le64(std::string_view bytes, size_t at) {
  return read_le32(bytes, at) | static_cast<uint64_t>(read_le32(bytes, at + 4)) << 32;
}

// The last end record in the `tail` read at `tail_offset`: its position in
// `tail`, or npos.
size_t find_end_record(std::string_view tail) {
  // The scan starts at the last position where a whole 22-byte record fits and steps back to 0. A
  // 22-byte tail tests only position 0, and the final test covers position 0 after the loop.
  if (tail.size() < kEndSize) return std::string_view::npos;
  size_t end = tail.size() - kEndSize + 1;
  do {
    --end;
  } while (end > 0 && !has_signature(tail, end, 5, 6));
  return has_signature(tail, end, 5, 6) ? end : std::string_view::npos;
}

// Where the directory stands and how long it is, from the ZIP64 end record
// whose locator stands just before the end record at `end_offset`.
bool zip64_directory(File& archive, uint64_t end_offset, uint64_t& offset, uint64_t& size) {
  // With no room for a locator before the end record, there is no ZIP64 record to follow.
  if (end_offset < kLocatorSize) return false;
  std::string locator, record;
  if (read_exact(archive, end_offset - kLocatorSize, kLocatorSize, locator) !=
          ExtractStatus::kExtracted ||
      !has_signature(locator, 0, 6, 7)) {
    return false;
  }
  uint64_t record_offset = read_le64(locator, kLocatorEndOffset);
  // The ZIP64 record must start no later than its locator.
  if (record_offset > end_offset - kLocatorSize ||
      read_exact(archive, record_offset, kEnd64Size, record) != ExtractStatus::kExtracted ||
      !has_signature(record, 0, 6, 6)) {
    return false;
  }
  // Both values are replaced only on success; on false the caller keeps the 32-bit values and
  // leaves the bounds checks to decide.
  size = read_le64(record, kEnd64DirectorySize);
  offset = read_le64(record, kEnd64DirectoryOffset);
  return true;
}

}  // namespace

bool apply_zip64_extra(std::string_view extra, ZipEntry& entry, bool local) {
  size_t pos = 0;
  // Subfields are a 2-byte id, a 2-byte length and their data. Since each length is checked
  // against the bytes left, pos never passes extra.size() and the subtraction cannot wrap.
  while (extra.size() - pos >= 4) {
    uint16_t id = read_le16(extra, pos);
    size_t length = read_le16(extra, pos + 2);
    if (extra.size() - pos - 4 < length) return false;
    if (id == kZip64Extra) {
      std::string_view field = extra.substr(pos + 4, length);
      size_t at = 0;
      auto take = [&](uint64_t& value, bool present) {
        if (!present) return true;
        if (field.size() - at < 8) return false;
        value = read_le64(field, at);
        at += 8;
        return true;
      };
      // A central entry holds only its saturated fields, each 8 bytes, in this order. With size
      // and header offset saturated but not packed, the field holds size then offset, 16 bytes.
      bool size_there = local || entry.size == kSaturated32;
      bool packed_there = local || entry.packed == kSaturated32;
      return take(entry.size, size_there) && take(entry.packed, packed_there) &&
             take(entry.header_offset, !local && entry.header_offset == kSaturated32);
    }
    pos += 4 + length;
  }
  // Reached when no subfield has id 1, or when the data runs out before the next 4-byte subfield
  // header.
  return false;
}

bool read_zip_directory(File& archive, std::vector<ZipEntry>& entries) {
  entries.clear();
  uint64_t archive_size = archive.size();
  if (archive_size < kEndSize) return false;
  std::string tail;
  uint64_t tail_offset = 0;
  size_t end = std::string_view::npos;
  // A 4096-byte tail is tried first, then 22 + 65535 bytes, which covers a comment of the longest
  // length. An archive no larger than the first window is read whole, and the second pass is
  // skipped.
  for (size_t window : {kFirstTail, kEndSize + kMaxCommentLength}) {
    size_t tail_size = static_cast<size_t>(std::min<uint64_t>(archive_size, window));
    tail_offset = archive_size - tail_size;
    if (read_exact(archive, tail_offset, tail_size, tail) != ExtractStatus::kExtracted) {
      return false;
    }
    end = find_end_record(tail);
    if (end != std::string_view::npos || tail_size == archive_size) break;
  }
  if (end == std::string_view::npos) return false;

  uint64_t end_offset = tail_offset + end;
  uint64_t directory_size = read_le32(tail, end + kEndDirectorySize);
  uint64_t directory_offset = read_le32(tail, end + kEndDirectoryOffset);
  // Any saturated marker triggers the ZIP64 lookup. If it fails, the saturated values fall through
  // to the bounds check below.
  if (directory_size == kSaturated32 || directory_offset == kSaturated32 ||
      read_le16(tail, end + kEndEntries) == kSaturated16) {
    uint64_t offset64 = 0, size64 = 0;
    if (zip64_directory(archive, end_offset, offset64, size64)) {
      directory_offset = offset64;
      directory_size = size64;
    }
  }
  // The directory must end at or before the end record. This is checked by subtraction so that a
  // huge offset plus size cannot wrap.
  if (directory_size > kMaxDirectorySize || directory_offset > end_offset ||
      directory_size > end_offset - directory_offset) {
    return false;
  }
  std::string directory;
  // A small archive's directory usually lies within the tail already read, saving a second read.
  if (directory_offset >= tail_offset && directory_offset + directory_size <= end_offset) {
    directory = tail.substr(static_cast<size_t>(directory_offset - tail_offset),
                            static_cast<size_t>(directory_size));
  } else if (read_exact(archive, directory_offset, static_cast<size_t>(directory_size),
                        directory) != ExtractStatus::kExtracted) {
    return false;
  }

  size_t pos = 0;
  // Parsing stops at the first position not holding a central entry signature, and the check after
  // the loop then rejects anything left over.
  while (directory.size() - pos >= kCentralHeaderSize && has_signature(directory, pos, 1, 2)) {
    size_t name_length = read_le16(directory, pos + kCentralNameLength);
    size_t extra_length = read_le16(directory, pos + kCentralExtraLength);
    // Three 16-bit lengths plus 46 stay far below any size_t limit.
    size_t entry_size = kCentralHeaderSize + name_length + extra_length +
                        read_le16(directory, pos + kCentralCommentLength);
    if (directory.size() - pos < entry_size) break;
    ZipEntry entry;
    entry.name = directory.substr(pos + kCentralHeaderSize, name_length);
    entry.flags = read_le16(directory, pos + kCentralFlags);
    entry.method = read_le16(directory, pos + kCentralMethod);
    entry.crc = read_le32(directory, pos + kCentralCrc);
    entry.packed = read_le32(directory, pos + kCentralPacked);
    entry.size = read_le32(directory, pos + kCentralSize);
    entry.header_offset = read_le32(directory, pos + kCentralLocalOffset);
    if (entry.size == kSaturated32 || entry.packed == kSaturated32 ||
        entry.header_offset == kSaturated32) {
      std::string_view extra(directory.data() + pos + kCentralHeaderSize + name_length,
                             extra_length);
      // A missing or short ZIP64 field stops the walk, so the directory is refused as a whole.
      if (!apply_zip64_extra(extra, entry, false)) break;
    }
    entries.push_back(std::move(entry));
    pos += entry_size;
  }
  // A directory that ends inside an entry, or in bytes that begin none, is
  // not trusted: the local headers are walked instead.
  if (pos != directory.size()) {
    entries.clear();
    return false;
  }
  return true;
}

}  // namespace kobrix
