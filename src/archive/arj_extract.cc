#include "archive/arj_extract.h"

#include <zlib.h>

#include <functional>

#include "archive/archive_bits.h"
#include "archive/lzh_decode.h"

namespace kobrix {
namespace {

// Every header begins with these two bytes and the basic header's size.
constexpr uint8_t kIdLow = 0x60;
constexpr uint8_t kIdHigh = 0xEA;
constexpr size_t kMaxBasicHeader = 2600;
constexpr size_t kMinFirstHeader = 30;

// Offsets in the basic header.
constexpr size_t kFirstHeaderSize = 0;
constexpr size_t kFlags = 4;
constexpr size_t kMethod = 5;
constexpr size_t kFileType = 6;
constexpr size_t kPacked = 12;
constexpr size_t kSize = 16;
constexpr size_t kCrc = 20;

constexpr uint8_t kGarbled = 0x01;
constexpr uint8_t kVolume = 0x04;     // continues in the next volume
constexpr uint8_t kContinued = 0x08;  // begins in the volume before

struct Header {
  std::string basic;
  std::string name;
  uint64_t data = 0;  // where the member's data begins
};

uint32_t crc32_of(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The header at `offset`: kExtracted, kNotFound at the end marker, kDamaged
// for a header that is no ARJ header or fails its CRC.
ExtractStatus read_header(File& archive, uint64_t offset, Header& header) {
  std::string head;
  ExtractStatus read = read_exact(archive, offset, 4, head);
  if (read != ExtractStatus::kExtracted) return read;
  if (static_cast<uint8_t>(head[0]) != kIdLow || static_cast<uint8_t>(head[1]) != kIdHigh) {
    return ExtractStatus::kDamaged;
  }
  size_t size = read_le16(head, 2);
  if (size == 0) return ExtractStatus::kNotFound;
  if (size > kMaxBasicHeader) return ExtractStatus::kDamaged;
  read = read_exact(archive, offset + 4, size + 4, header.basic);
  if (read != ExtractStatus::kExtracted) return read;
  uint32_t crc = read_le32(header.basic, size);
  header.basic.resize(size);
  size_t first = static_cast<uint8_t>(header.basic[kFirstHeaderSize]);
  if (crc != crc32_of(header.basic) || first < kMinFirstHeader || first > size) {
    return ExtractStatus::kDamaged;
  }
  std::string_view rest = std::string_view(header.basic).substr(first);
  header.name = std::string(rest.substr(0, rest.find('\0')));
  // Extended headers: a size, that many bytes and a CRC each, ended by size 0.
  uint64_t at = offset + 4 + size + 4;
  for (;;) {
    std::string extended;
    read = read_exact(archive, at, 2, extended);
    if (read != ExtractStatus::kExtracted) return read;
    size_t length = read_le16(extended, 0);
    at += 2;
    if (length == 0) break;
    at += length + 4;
  }
  header.data = at;
  return ExtractStatus::kExtracted;
}

// Walks the member headers after the archive's own, calling `visit` for
// each until it returns true; the status of the walk's end.
ExtractStatus walk(File& archive, const std::function<bool(const Header&)>& visit) {
  Header header;
  ExtractStatus read = read_header(archive, 0, header);
  if (read != ExtractStatus::kExtracted)
    return read == ExtractStatus::kReadError ? read : ExtractStatus::kNotFound;
  uint64_t offset = header.data;  // the archive header has no data
  uint64_t size = archive.size();
  for (size_t seen = 0; seen < kMaxListedMembers && offset < size; ++seen) {
    read = read_header(archive, offset, header);
    if (read != ExtractStatus::kExtracted) return read;
    if (visit(header)) return ExtractStatus::kExtracted;
    offset = header.data + read_le32(header.basic, kPacked);
  }
  return ExtractStatus::kNotFound;
}

}  // namespace

std::vector<std::string> list_arj_members(File& archive) {
  std::vector<std::string> names;
  walk(archive, [&](const Header& header) {
    names.push_back(header.name);
    return false;
  });
  return names;
}

ExtractStatus extract_arj_member(File& archive, std::string_view name, ExtractedMember& member) {
  member = ExtractedMember{};
  Header found;
  ExtractStatus walked = walk(archive, [&](const Header& header) {
    if (!same_member_name(header.name, name)) return false;
    found = header;
    return true;
  });
  if (walked == ExtractStatus::kReadError) return walked;
  if (walked != ExtractStatus::kExtracted) return ExtractStatus::kNotFound;

  member.name = found.name;
  const std::string& h = found.basic;
  uint8_t flags = static_cast<uint8_t>(h[kFlags]);
  uint8_t method = static_cast<uint8_t>(h[kMethod]);
  uint32_t packed = read_le32(h, kPacked);
  uint32_t size = read_le32(h, kSize);
  if (flags & kGarbled) return ExtractStatus::kEncrypted;
  if ((flags & (kVolume | kContinued)) || method > 4 || static_cast<uint8_t>(h[kFileType]) > 1) {
    return ExtractStatus::kUnknownMethod;
  }
  if (size > kMaxMemberSize || packed > kMaxPackedSize) return ExtractStatus::kTooLarge;
  std::string data;
  ExtractStatus read = read_exact(archive, found.data, packed, data);
  if (read != ExtractStatus::kExtracted) return read;
  std::string contents;
  bool decoded = method == 0   ? (contents = data, true)
                 : method == 4 ? arj_fast_decode(data, size, contents)
                               : lzh_decode(data, kArjCoding, size, contents);
  if (!decoded || contents.size() != size) return ExtractStatus::kDamaged;
  if (crc32_of(contents) != read_le32(h, kCrc)) return ExtractStatus::kBadCrc;
  member.contents = std::move(contents);
  return ExtractStatus::kExtracted;
}

}  // namespace kobrix
