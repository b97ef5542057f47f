#include "archive/zip_extract.h"

#include <zlib.h>

#include <algorithm>

#include "archive/archive_bits.h"
#include "archive/zip_explode.h"
#include "archive/zip_header.h"
#include "archive/zip_unreduce.h"
#include "archive/zip_unshrink.h"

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
constexpr size_t kEndDirectorySize = 12;
constexpr size_t kEndDirectoryOffset = 16;
constexpr size_t kMaxCommentLength = 65535;
// A central directory larger than this is not read; the local headers are
// walked instead.
constexpr uint32_t kMaxDirectorySize = 16u << 20;

constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagLargeWindow = 2;
constexpr uint16_t kFlagLiteralTree = 4;
constexpr uint16_t kFlagDataDescriptor = 8;

struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t packed = 0;
  uint32_t size = 0;
  uint64_t data_offset = 0;
};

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
  data_offset = header_offset + kZipLocalHeaderSize + read_le16(header, kZipLocalNameLength) +
                read_le16(header, kZipLocalExtraLength);
  return true;
}

// Looks the name up in the central directory; false when there is no usable
// directory or the name is not in it.
bool find_in_directory(File& archive, std::string_view name, ZipEntry& entry) {
  uint64_t size = archive.size();
  if (size < kEndSize) return false;
  size_t tail_size = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + kMaxCommentLength));
  uint64_t tail_offset = size - tail_size;
  std::string tail;
  if (read_exact(archive, tail_offset, tail_size, tail) != ExtractStatus::kExtracted) return false;
  size_t end = tail_size - kEndSize + 1;
  do {
    --end;
  } while (end > 0 && !has_signature(tail, end, 5, 6));
  if (!has_signature(tail, end, 5, 6)) return false;

  uint32_t directory_size = read_le32(tail, end + kEndDirectorySize);
  uint32_t directory_offset = read_le32(tail, end + kEndDirectoryOffset);
  if (directory_size > kMaxDirectorySize ||
      uint64_t{directory_offset} + directory_size > tail_offset + end) {
    return false;
  }
  std::string directory;
  if (read_exact(archive, directory_offset, directory_size, directory) !=
      ExtractStatus::kExtracted) {
    return false;
  }
  size_t pos = 0;
  while (directory.size() - pos >= kCentralHeaderSize && has_signature(directory, pos, 1, 2)) {
    size_t name_length = read_le16(directory, pos + kCentralNameLength);
    size_t entry_size = kCentralHeaderSize + name_length +
                        read_le16(directory, pos + kCentralExtraLength) +
                        read_le16(directory, pos + kCentralCommentLength);
    if (directory.size() - pos < entry_size) return false;
    std::string_view stored(directory.data() + pos + kCentralHeaderSize, name_length);
    if (same_member_name(stored, name)) {
      entry.name = stored;
      entry.flags = read_le16(directory, pos + kCentralFlags);
      entry.method = read_le16(directory, pos + kCentralMethod);
      entry.crc = read_le32(directory, pos + kCentralCrc);
      entry.packed = read_le32(directory, pos + kCentralPacked);
      entry.size = read_le32(directory, pos + kCentralSize);
      return data_offset_at(archive, read_le32(directory, pos + kCentralLocalOffset),
                            entry.data_offset);
    }
    pos += entry_size;
  }
  return false;
}

// Walks the local headers from the start of the archive.
ExtractStatus find_by_local_headers(File& archive, std::string_view name, ZipEntry& entry) {
  uint64_t offset = 0;
  std::string header, stored;
  while (read_exact(archive, offset, kZipLocalHeaderSize, header) == ExtractStatus::kExtracted &&
         has_signature(header, 0, 3, 4)) {
    uint16_t flags = read_le16(header, kZipLocalFlags);
    uint32_t crc = read_le32(header, kZipLocalCrc);
    uint32_t packed = read_le32(header, kZipLocalPacked);
    uint32_t size = read_le32(header, kZipLocalSize);
    uint16_t name_length = read_le16(header, kZipLocalNameLength);
    if (read_exact(archive, offset + kZipLocalHeaderSize, name_length, stored) !=
        ExtractStatus::kExtracted) {
      break;
    }
    uint64_t data_offset =
        offset + kZipLocalHeaderSize + name_length + read_le16(header, kZipLocalExtraLength);
    // With a data descriptor the sizes and CRC may follow the data instead.
    bool sizes_unknown = (flags & kFlagDataDescriptor) && crc == 0 && packed == 0 && size == 0;
    if (same_member_name(stored, name)) {
      if (sizes_unknown) return ExtractStatus::kDamaged;
      entry = ZipEntry{stored, flags,      read_le16(header, kZipLocalMethod), crc, packed,
                       size,   data_offset};
      return ExtractStatus::kExtracted;
    }
    if (sizes_unknown) break;
    offset = data_offset + packed;
  }
  return ExtractStatus::kNotFound;
}

bool inflate_raw(std::string_view data, size_t size, std::string& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  out.resize(size + 1);  // one byte more shows data that decodes too long
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  bool ok = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  out.resize(ok ? size : 0);
  return ok;
}

bool decode(const ZipEntry& entry, std::string_view data, std::string& out) {
  switch (entry.method) {
    case 0:
      out = data;
      return data.size() == entry.size;
    case 1:
      return unshrink(data, entry.size, out);
    case 2:
    case 3:
    case 4:
    case 5:
      return unreduce(data, entry.method - 1, entry.size, out);
    case 6:
      return explode(data, entry.flags & kFlagLargeWindow, entry.flags & kFlagLiteralTree,
                     entry.size, out);
    default:
      return inflate_raw(data, entry.size, out);
  }
}

bool known_method(uint16_t method) {
  return method <= 6 || method == 8;
}

}  // namespace

ExtractStatus extract_zip_member(File& archive, std::string_view name, ExtractedMember& member) {
  member = ExtractedMember{};
  ZipEntry entry;
  if (!find_in_directory(archive, name, entry)) {
    ExtractStatus found = find_by_local_headers(archive, name, entry);
    if (found != ExtractStatus::kExtracted) return found;
  }
  member.name = entry.name;
  if (entry.flags & kFlagEncrypted) return ExtractStatus::kEncrypted;
  if (!known_method(entry.method)) return ExtractStatus::kUnknownMethod;
  if (entry.size > kMaxMemberSize || entry.packed > kMaxPackedSize) {
    return ExtractStatus::kTooLarge;
  }
  std::string data;
  ExtractStatus read = read_exact(archive, entry.data_offset, entry.packed, data);
  if (read != ExtractStatus::kExtracted) return read;
  std::string contents;
  if (!decode(entry, data, contents) || contents.size() != entry.size) {
    return ExtractStatus::kDamaged;
  }
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(contents.data()),
                    static_cast<uInt>(contents.size()));
  if (crc != entry.crc) return ExtractStatus::kBadCrc;
  member.contents = std::move(contents);
  return ExtractStatus::kExtracted;
}

}  // namespace kobrix
