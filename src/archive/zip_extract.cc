/*
 * Extracts one named member of a ZIP archive into memory. extract_zip_member first finds the entry
 * and the offset of its data through the central directory (find_in_directory); failing that, it
 * walks the local headers from offset zero (find_by_local_headers). It then refuses encrypted,
 * unknown-method and oversized entries and reads exactly the packed bytes. decode picks a decoder
 * by method, and the result's length and CRC-32 are checked before the contents are handed over.
 */
#include "archive/zip_extract.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "archive/archive_bits.h"
#include "archive/zip_directory.h"
#include "archive/zip_explode.h"
#include "archive/zip_header.h"
#include "archive/zip_unreduce.h"
#include "archive/zip_unshrink.h"

namespace kobrix {
namespace {

constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagLargeWindow = 2;
constexpr uint16_t kFlagLiteralTree = 4;
constexpr uint16_t kFlagDataDescriptor = 8;
// A 32-bit size field holding this value means the real size is kept in the ZIP64 extra field.
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

// Checks for "PK" plus two given bytes at `at`, returning false instead of reading past the end
// when fewer than four bytes remain.
bool has_signature(std::string_view bytes, size_t at, char third, char fourth) {
  return bytes.size() >= at + 4 && bytes[at] == 'P' && bytes[at + 1] == 'K' &&
         bytes[at + 2] == third && bytes[at + 3] == fourth;
}

// The offset of a member's data: after its local header, name and extra field.
bool data_offset_at(File& archive, uint64_t header_offset, uint64_t& data_offset) {
  std::string header;
  if (read_exact(archive, header_offset, kZipLocalHeaderSize, header) !=
          ExtractStatus::kExtracted ||
      !has_signature(header, 0, 3, 4)) {
    return false;
  }
  // Only the local name and extra lengths are used; they can differ from those in the central
  // directory, so the data offset must come from the local header itself.
  data_offset = header_offset + kZipLocalHeaderSize + read_le16(header, kZipLocalNameLength) +
                read_le16(header, kZipLocalExtraLength);
  return true;
}

// Looks the name up in the central directory; false when there is no usable
// directory or the name is not in it.
bool find_in_directory(File& archive, std::string_view name, ZipEntry& entry,
                       uint64_t& data_offset) {
  std::vector<ZipEntry> entries;
  // Returning false here, like a listed name whose local header cannot be read, makes the caller
  // fall back to the local-header walk.
  if (!read_zip_directory(archive, entries)) return false;
  for (ZipEntry& candidate : entries) {
    if (same_member_name(candidate.name, name)) {
      entry = std::move(candidate);
      return data_offset_at(archive, entry.header_offset, data_offset);
    }
  }
  return false;
}

// Walks the local headers from the start of the archive.
ExtractStatus find_by_local_headers(File& archive, std::string_view name, ZipEntry& entry,
                                    uint64_t& found_data_offset) {
  uint64_t offset = 0;
  std::string header, stored, extra;
  while (read_exact(archive, offset, kZipLocalHeaderSize, header) == ExtractStatus::kExtracted &&
         has_signature(header, 0, 3, 4)) {
    ZipEntry local;
    local.flags = read_le16(header, kZipLocalFlags);
    local.method = read_le16(header, kZipLocalMethod);
    local.crc = read_le32(header, kZipLocalCrc);
    local.packed = read_le32(header, kZipLocalPacked);
    local.size = read_le32(header, kZipLocalSize);
    local.header_offset = offset;
    uint16_t name_length = read_le16(header, kZipLocalNameLength);
    uint16_t extra_length = read_le16(header, kZipLocalExtraLength);
    if (read_exact(archive, offset + kZipLocalHeaderSize, name_length, stored) !=
        ExtractStatus::kExtracted) {
      break;
    }
    uint64_t data_offset = offset + kZipLocalHeaderSize + name_length + extra_length;
    // ZIP64 sizes stand in the extra field.
    if ((local.packed == kSaturated32 || local.size == kSaturated32) &&
        (read_exact(archive, offset + kZipLocalHeaderSize + name_length, extra_length, extra) !=
             ExtractStatus::kExtracted ||
         !apply_zip64_extra(extra, local, true))) {
      // Reached when a saturated size cannot be resolved from the extra field; the next header
      // then cannot be located, so the walk ends, and the header is reported damaged only when it
      // is the one asked for.
      if (same_member_name(stored, name)) return ExtractStatus::kDamaged;
      break;
    }
    // With a data descriptor the sizes and CRC may follow the data instead.
    bool sizes_unknown = (local.flags & kFlagDataDescriptor) && local.crc == 0 &&
                         local.packed == 0 && local.size == 0;
    // Without sizes the member's data cannot be measured, so the requested member is reported
    // damaged, and for any other member the walk stops because the next header's offset is
    // unknown.
    if (same_member_name(stored, name)) {
      if (sizes_unknown) return ExtractStatus::kDamaged;
      local.name = stored;
      entry = std::move(local);
      found_data_offset = data_offset;
      return ExtractStatus::kExtracted;
    }
    if (sizes_unknown) break;
    // The next local header follows the packed data directly: a header at 0 with a 9-byte name, no
    // extra field and 100 packed bytes puts the next one at 30 + 9 + 100 = 139.
    offset = data_offset + local.packed;
  }
  return ExtractStatus::kNotFound;
}

bool inflate_raw(std::string_view data, size_t size, std::string& out) {
  z_stream stream{};
  // Negative window bits make zlib read raw deflate data with no zlib header or trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  out.resize(size + 1);  // one byte more shows data that decodes too long
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  // Success needs the end of the stream and exactly `size` bytes: for size 3000 the buffer holds
  // 3001, so data that decodes longer fills it past 3000 and fails, and data that ends early gives
  // a smaller total_out.
  bool ok = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  // On failure the output is emptied so no partial contents remain.
  out.resize(ok ? size : 0);
  return ok;
}

bool decode(const ZipEntry& entry, std::string_view data, std::string& out) {
  switch (entry.method) {
    case 0:
      out = data;
      // Stored data is copied as it is and passes only when its length equals the original size.
      return data.size() == entry.size;
    case 1:
      return unshrink(data, entry.size, out);
    case 2:
    case 3:
    case 4:
    case 5:
      // Methods 2 to 5 map to reduction factors 1 to 4, so method 5 gives factor 4.
      return unreduce(data, entry.method - 1, entry.size, out);
    case 6:
      return explode(data, entry.flags & kFlagLargeWindow, entry.flags & kFlagLiteralTree,
                     entry.size, out);
    default:
      // Only method 8 reaches this case, because known_method has already rejected every other
      // method above 6.
      return inflate_raw(data, entry.size, out);
  }
}

bool known_method(uint16_t method) {
  return method <= 6 || method == 8;
}

}  // namespace

ExtractStatus extract_zip_member(File& archive, std::string_view name, ExtractedMember& member) {
  // Resetting first means no contents from an earlier call survive, whatever status comes back.
  member = ExtractedMember{};
  ZipEntry entry;
  uint64_t data_offset = 0;
  if (!find_in_directory(archive, name, entry, data_offset)) {
    ExtractStatus found = find_by_local_headers(archive, name, entry, data_offset);
    if (found != ExtractStatus::kExtracted) return found;
  }
  // The name is set before the refusals below, so a caller sees the stored name even for an
  // encrypted, unknown or oversized member.
  member.name = entry.name;
  if (entry.flags & kFlagEncrypted) return ExtractStatus::kEncrypted;
  if (!known_method(entry.method)) return ExtractStatus::kUnknownMethod;
  // Both limits are checked before any data is read or decoded.
  if (entry.size > kMaxMemberSize || entry.packed > kMaxPackedSize) {
    return ExtractStatus::kTooLarge;
  }
  std::string data;
  ExtractStatus read = read_exact(archive, data_offset, static_cast<size_t>(entry.packed), data);
  if (read != ExtractStatus::kExtracted) return read;
  std::string contents;
  // The length is checked here as well as inside the decoders, so every method is held to
  // entry.size.
  if (!decode(entry, data, contents) || contents.size() != entry.size) {
    return ExtractStatus::kDamaged;
  }
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(contents.data()),
                    static_cast<uInt>(contents.size()));
  // A CRC mismatch is reported apart from damage found while decoding.
  if (crc != entry.crc) return ExtractStatus::kBadCrc;
  member.contents = std::move(contents);
  return ExtractStatus::kExtracted;
}

}  // namespace kobrix
