/*
 * Reads ZOO archives. walk checks the archive header and follows the chain of directory entries
 * from the offset it names, with read_entry loading each entry's fixed part and name, until a
 * visitor accepts one. list_zoo_members visits every entry. extract_zoo_member stops at the named
 * entry, reads its data from the offset stored in the entry, and decodes it as stored, LZW or lh5
 * before checking length and CRC-16.
 */
#include "archive/zoo_extract.h"

#include <array>
#include <functional>

#include "archive/archive_bits.h"
#include "archive/crc16.h"
#include "archive/lzh_decode.h"

namespace kobrix {
namespace {

// The archive header and every directory entry carry this tag.
constexpr uint32_t kTag = 0xFDC4A7DC;
constexpr size_t kArchiveHeader = 34;  // text, tag, first entry, its complement, version
constexpr size_t kTagOffset = 20;
constexpr size_t kStartOffset = 24;
constexpr size_t kMinusOffset = 28;

// A directory entry: its fixed part, and for type 2 a variable part.
constexpr size_t kEntrySize = 51;
constexpr size_t kType = 4;
constexpr size_t kMethod = 5;
constexpr size_t kNext = 6;
constexpr size_t kData = 10;
constexpr size_t kCrc = 18;
constexpr size_t kSize = 20;
constexpr size_t kPacked = 24;
// A nonzero byte here marks the entry deleted.
constexpr size_t kDeleted = 30;
// The short name occupies up to 13 bytes and is cut at its first NUL.
constexpr size_t kShortName = 38;
constexpr size_t kShortNameSize = 13;
constexpr size_t kVariableLength = 51;  // type 2: length of the variable part
constexpr size_t kVariable = 56;        // type 2: name length, directory length, names

// Codes 256 and 257 are controls, so new strings start at 258.
constexpr uint16_t kClear = 256;
constexpr uint16_t kEnd = 257;
constexpr uint16_t kFirstFree = 258;
constexpr int kMaxBits = 13;
constexpr uint32_t kTableSize = 1u << kMaxBits;

// `fixed` keeps the raw fixed part, read later for method, sizes, data offset and CRC; `name` is
// the display name built by read_entry.
struct Entry {
  std::string fixed;
  std::string name;
};

// The entry at `offset`: kExtracted, kNotFound for the entry that ends the
// chain, kDamaged for one without the tag.
ExtractStatus read_entry(File& archive, uint64_t offset, Entry& entry) {
  ExtractStatus read = read_exact(archive, offset, kEntrySize, entry.fixed);
  if (read != ExtractStatus::kExtracted) return read;
  if (read_le32(entry.fixed, 0) != kTag) return ExtractStatus::kDamaged;
  // A next offset of zero marks the entry that ends the chain; it is reported as not found rather
  // than as a member.
  if (read_le32(entry.fixed, kNext) == 0) return ExtractStatus::kNotFound;
  std::string_view short_name = std::string_view(entry.fixed).substr(kShortName, kShortNameSize);
  entry.name = std::string(short_name.substr(0, short_name.find('\0')));
  if (static_cast<uint8_t>(entry.fixed[kType]) == 2) {
    std::string variable;
    // Only the 16-bit length at the start of these five bytes is used.
    read = read_exact(archive, offset + kEntrySize, kVariable - kEntrySize, variable);
    if (read != ExtractStatus::kExtracted) return read;
    size_t length = read_le16(variable, kVariableLength - kEntrySize);
    std::string names;
    if (length >= 2 &&
        read_exact(archive, offset + kVariable, length, names) == ExtractStatus::kExtracted) {
      // The variable part starts with the name length and the directory length, one byte each,
      // followed by the long name and then the directory.
      size_t name_length = static_cast<uint8_t>(names[0]);
      size_t directory_length = static_cast<uint8_t>(names[1]);
      // When the lengths do not fit, or the variable part cannot be read, the short name stays.
      if (2 + name_length + directory_length <= names.size()) {
        std::string directory = names.substr(2 + name_length, directory_length);
        if (!directory.empty() && directory.back() == '\0') directory.pop_back();
        if (name_length > 0) {
          entry.name = names.substr(2, name_length);
          if (entry.name.back() == '\0') entry.name.pop_back();
        }
        // A directory "DOCS" and a long name "readme.txt" give "DOCS/readme.txt".
        if (!directory.empty()) entry.name = directory + "/" + entry.name;
      }
    }
  }
  return ExtractStatus::kExtracted;
}

// Walks the chain of entries from the archive header, skipping deleted
// ones, calling `visit` for each until it returns true.
ExtractStatus walk(File& archive, const std::function<bool(const Entry&)>& visit) {
  std::string header;
  ExtractStatus read = read_exact(archive, 0, kArchiveHeader, header);
  if (read != ExtractStatus::kExtracted) {
    // A header too short to read is treated as no ZOO archive, while a read error is passed
    // through.
    return read == ExtractStatus::kReadError ? read : ExtractStatus::kNotFound;
  }
  uint32_t start = read_le32(header, kStartOffset);
  // The word at kMinusOffset must be the 32-bit negation of the first entry's offset: 0x22 paired
  // with 0xFFFFFFDE sums to 0 modulo 2^32.
  if (read_le32(header, kTagOffset) != kTag ||
      static_cast<uint32_t>(start + read_le32(header, kMinusOffset)) != 0) {
    return ExtractStatus::kNotFound;
  }
  uint64_t offset = start;
  Entry entry;
  // At most kMaxListedMembers entries are read, deleted ones included.
  for (size_t seen = 0; seen < kMaxListedMembers; ++seen) {
    read = read_entry(archive, offset, entry);
    if (read != ExtractStatus::kExtracted) return read;
    if (entry.fixed[kDeleted] == 0 && visit(entry)) return ExtractStatus::kExtracted;
    uint64_t next = read_le32(entry.fixed, kNext);
    // Requiring each next offset to lie beyond the current one keeps a looping chain from being
    // walked again.
    if (next <= offset) return ExtractStatus::kDamaged;  // a chain must lead onwards
    offset = next;
  }
  return ExtractStatus::kNotFound;
}

}  // namespace

// Clears `out`, then reads codes lowest bit first. Each code is expanded by following prefix links
// down to a byte below 256, with suffixes collected in reverse in `stack`. Every code after the
// first since a clear adds the previous string plus the first byte of this one.
bool zoo_lzw_decode(std::string_view data, size_t size, std::string& out) {
  out.clear();
  out.reserve(size);
  LsbBitReader in(data);
  std::array<uint16_t, kTableSize> prefix{};
  std::array<uint8_t, kTableSize> suffix{};
  std::string stack;
  int bits = 9;
  uint32_t limit = 1u << bits;
  uint32_t free = kFirstFree;
  uint32_t old = 0;
  // `final` holds the first byte of the string decoded last, which is also the last byte of a code
  // equal to `free`.
  uint8_t final = 0;
  bool fresh = true;  // the next code is the first after a clear
  for (;;) {
    uint32_t code;
    if (!in.read(bits, code)) return false;
    if (code == kClear) {
      bits = 9;
      limit = 1u << bits;
      free = kFirstFree;
      fresh = true;
      continue;
    }
    if (code == kEnd) break;
    if (fresh) {
      // The first code after a clear has no string before it to extend, so it must be a single
      // byte.
      if (code > 255) return false;
      out += static_cast<char>(code);
      old = code;
      final = static_cast<uint8_t>(code);
      fresh = false;
    } else {
      uint32_t current = code;
      stack.clear();
      // Every code below free was assigned since the last clear; a code equal to free is the one
      // about to be defined (the previous string plus its own first byte), and anything above it
      // is damage.
      if (code >= free) {
        if (code > free) return false;
        stack += static_cast<char>(final);
        current = old;
      }
      while (current > 255) {
        stack += static_cast<char>(suffix[current]);
        current = prefix[current];
      }
      final = static_cast<uint8_t>(current);
      stack += static_cast<char>(final);
      out.append(stack.rbegin(), stack.rend());
      if (free < kTableSize) {
        prefix[free] = static_cast<uint16_t>(old);
        suffix[free] = final;
        ++free;
        // The width grows once free reaches the current limit: after code 511 is assigned, free is
        // 512 and codes become 10 bits; at 13 bits and 8192 codes the table stops growing.
        if (free >= limit && bits < kMaxBits) limit = 1u << ++bits;
      }
      old = code;
    }
    // Output is checked after every code, so damaged data cannot grow the result far past `size`.
    if (out.size() > size) return false;
  }
  return out.size() == size;
}

std::vector<std::string> list_zoo_members(File& archive) {
  std::vector<std::string> names;
  // The visitor never accepts, so the whole chain is walked; the walk's status is dropped, and the
  // names gathered before any failure are kept.
  walk(archive, [&](const Entry& entry) {
    names.push_back(entry.name);
    return false;
  });
  return names;
}

ExtractStatus extract_zoo_member(File& archive, std::string_view name, ExtractedMember& member) {
  member = ExtractedMember{};
  Entry found;
  ExtractStatus walked = walk(archive, [&](const Entry& entry) {
    if (!same_member_name(entry.name, name)) return false;
    found = entry;
    return true;
  });
  if (walked == ExtractStatus::kReadError) return walked;
  // Only a visitor that accepted an entry yields kExtracted; a damaged chain that never reached
  // the name counts as not found.
  if (walked != ExtractStatus::kExtracted) return ExtractStatus::kNotFound;

  member.name = found.name;
  const std::string& e = found.fixed;
  uint8_t method = static_cast<uint8_t>(e[kMethod]);
  uint32_t packed = read_le32(e, kPacked);
  uint32_t size = read_le32(e, kSize);
  // Only methods 0 to 2 are decoded, and the size limits are checked before the data is read.
  if (method > 2) return ExtractStatus::kUnknownMethod;
  if (size > kMaxMemberSize || packed > kMaxPackedSize) return ExtractStatus::kTooLarge;
  std::string data;
  ExtractStatus read = read_exact(archive, read_le32(e, kData), packed, data);
  if (read != ExtractStatus::kExtracted) return read;
  std::string contents;
  // Stored data is taken as it is; its length is checked against the entry's size below, like the
  // decoded methods.
  bool decoded = method == 0   ? (contents = data, true)
                 : method == 1 ? zoo_lzw_decode(data, size, contents)
                               : lzh_decode(data, kLh5Coding, size, contents);
  if (!decoded || contents.size() != size) return ExtractStatus::kDamaged;
  if (crc16(contents) != read_le16(e, kCrc)) return ExtractStatus::kBadCrc;
  member.contents = std::move(contents);
  return ExtractStatus::kExtracted;
}

}  // namespace kobrix
