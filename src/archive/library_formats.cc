/*
 * Lists and extracts LZH, RAR and 7-Zip members through libarchive, which reads the archive File
 * through callbacks over a Source position. Each call opens a fresh reader that supports only the
 * requested format, walks the entries in order and decodes only the matching one. Limits apply to
 * the entry count, the bytes passed over and the size of the extracted member. For RAR, the
 * extracted bytes are also checked against the CRC-32 that the archive's own headers store, found
 * by a separate walk over the raw headers.
 */
#include "archive/library_formats.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "archive/archive_bits.h"

namespace kobrix {
namespace {

// This is the size of each read handed to libarchive, and of the buffer that holds it.
constexpr size_t kReadBlock = 64 * 1024;

// The archive File as libarchive's source: reads at a position of its own,
// seeks and skips within the file's length.
struct Source {
  // The File is not owned. The Source is declared before the reader in every caller, so the reader
  // is freed before the Source its callbacks point to.
  File* file = nullptr;
  uint64_t size = 0;
  uint64_t offset = 0;
  // Lets callers tell a failed read of the File apart from a broken archive.
  bool read_failed = false;
  // libarchive keeps the returned block pointer until the next read, so the block lives as long as
  // the Source.
  std::unique_ptr<char[]> buffer{new char[kReadBlock]};
};

// Reads up to kReadBlock bytes at the current offset and advances by the count. A count of zero
// tells libarchive that the data has ended.
la_ssize_t read_source(struct archive* a, void* data, const void** block) {
  Source& s = *static_cast<Source*>(data);
  size_t got = 0;
  if (s.file->read_at(s.offset, s.buffer.get(), kReadBlock, &got) != kOk) {
    s.read_failed = true;
    archive_set_error(a, EIO, "read failed");
    return ARCHIVE_FATAL;
  }
  s.offset += got;
  *block = s.buffer.get();
  return static_cast<la_ssize_t>(got);
}

la_int64_t skip_source(struct archive*, void* data, la_int64_t request) {
  Source& s = *static_cast<Source*>(data);
  // A skip that is not positive, or one made at or past the end, moves nothing.
  if (request <= 0 || s.offset >= s.size) return 0;
  // The skip is clamped to the bytes that are left: with size 1000 at offset 900, a request of 500
  // skips 100.
  uint64_t skip = std::min<uint64_t>(static_cast<uint64_t>(request), s.size - s.offset);
  s.offset += skip;
  return static_cast<la_int64_t>(skip);
}

la_int64_t seek_source(struct archive*, void* data, la_int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(data);
  // For example, SEEK_END with offset -32 on a 1000-byte file gives 968.
  la_int64_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? static_cast<la_int64_t>(s.offset)
                                         : static_cast<la_int64_t>(s.size);
  la_int64_t target = base + offset;
  // A target before the start or past the end fails and leaves the offset unchanged.
  if (target < 0 || static_cast<uint64_t>(target) > s.size) return ARCHIVE_FATAL;
  s.offset = static_cast<uint64_t>(target);
  return target;
}

struct ArchiveCloser {
  // The reader is closed and freed when its owning pointer goes out of scope, on every return
  // path.
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveCloser>;

// A 7-Zip archive begins with its signature and the place and size of its
// header, which must lie inside the file: libarchive would otherwise take
// whatever size it finds there for a buffer to allocate. (A self-extracting
// program is no .7Z upload and is not looked into.)
bool plausible_7z(File& archive, uint64_t size) {
  constexpr std::string_view kSignature{"7z\xbc\xaf\x27\x1c", 6};
  constexpr uint64_t kStartHeader = 32;
  std::string head;
  // Archives shorter than 32 bytes, or with the wrong signature, fail the check.
  if (read_exact(archive, 0, kStartHeader, head) != ExtractStatus::kExtracted ||
      head.compare(0, kSignature.size(), kSignature) != 0) {
    return false;
  }
  // Both values are 64-bit little-endian, read as low and high 32-bit halves at bytes 12 and 20.
  uint64_t offset = read_le32(head, 12) | static_cast<uint64_t>(read_le32(head, 16)) << 32;
  uint64_t length = read_le32(head, 20) | static_cast<uint64_t>(read_le32(head, 24)) << 32;
  // Each value is bounded by the file size on its own, and then together with the 32-byte start
  // header.
  return offset <= size && length <= size && kStartHeader + offset + length <= size;
}

// A reader of `format` alone over `source`; null when the archive cannot be
// opened as one.
ArchivePtr open_reader(Source& source, LibraryFormat format) {
  // An implausible 7-Zip archive gives a null reader before libarchive sees it.
  if (format == LibraryFormat::kSevenZip && !plausible_7z(*source.file, source.size)) return {};
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  switch (format) {
    case LibraryFormat::kLzh:
      archive_read_support_format_lha(a.get());
      break;
    case LibraryFormat::kRar:
      // Both RAR generations are enabled, so one call covers either kind.
      archive_read_support_format_rar(a.get());
      archive_read_support_format_rar5(a.get());
      break;
    case LibraryFormat::kSevenZip:
      archive_read_support_format_7zip(a.get());
      break;
  }
  archive_read_set_callback_data(a.get(), &source);
  archive_read_set_read_callback(a.get(), read_source);
  archive_read_set_skip_callback(a.get(), skip_source);
  archive_read_set_seek_callback(a.get(), seek_source);
  // If libarchive cannot open the archive as this format, the pointer is reset and a null reader
  // is returned.
  if (archive_read_open1(a.get()) != ARCHIVE_OK) a.reset();
  return a;
}

// The stored name of an entry: as the archive holds it where libarchive
// keeps it so, else its UTF-8 form.
std::string entry_name(struct archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  // Falls back to the UTF-8 form, and then to an empty name when neither form is set.
  if (name == nullptr) name = archive_entry_pathname_utf8(entry);
  return name == nullptr ? std::string() : std::string(name);
}

// A header read: ARCHIVE_WARN still gives a usable entry (a name libarchive
// could not convert, for instance).
bool next_entry(struct archive* a, struct archive_entry** entry) {
  int r = archive_read_next_header(a, entry);
  // ARCHIVE_EOF and ARCHIVE_FATAL both end a walk.
  return r == ARCHIVE_OK || r == ARCHIVE_WARN;
}

// What a failed data read means, as far as libarchive's message tells it.
ExtractStatus failure_of(struct archive* a, const Source& source) {
  // A failed read of the File takes precedence over whatever libarchive's message says.
  if (source.read_failed) return ExtractStatus::kReadError;
  const char* text = archive_error_string(a);
  std::string message = text == nullptr ? "" : text;
  // The message is lower-cased so that the word tests match any capitalisation. The tests run in
  // order, so a message naming both a CRC and a password counts as kBadCrc.
  for (char& c : message) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (message.find("crc") != std::string::npos || message.find("checksum") != std::string::npos) {
    return ExtractStatus::kBadCrc;
  }
  if (message.find("encrypt") != std::string::npos ||
      message.find("password") != std::string::npos) {
    return ExtractStatus::kEncrypted;
  }
  if (message.find("unsupported") != std::string::npos ||
      message.find("not supported") != std::string::npos) {
    return ExtractStatus::kUnknownMethod;
  }
  // A message with none of these words, or no message at all, counts as kDamaged.
  return ExtractStatus::kDamaged;
}

// Whether reaching the next member can mean decoding this one.
bool skips_decode(LibraryFormat format) {
  // Only LZH is exempt, so only RAR and 7-Zip are held to the limit on bytes passed over.
  return format != LibraryFormat::kLzh;
}

// RAR: libarchive leaves a stored member's CRC unchecked, so the CRC comes
// from the archive's own file header, read here.
constexpr std::string_view kRar4Marker{"Rar!\x1a\x07\x00", 7};
constexpr std::string_view kRar5Marker{"Rar!\x1a\x07\x01\x00", 8};

std::string rar_name(std::string name) {
  for (char& c : name) {
    // Backslashes in the stored name become slashes before it is compared with `name`.
    if (c == '\\') c = '/';
  }
  return name;
}

// RAR 4: blocks of CRC, type, flags and size, a long block's data size
// after them; a file block (type 0x74) holds the CRC and the name.
std::optional<uint32_t> rar4_crc(File& archive, std::string_view name) {
  constexpr uint16_t kLongBlock = 0x8000;
  constexpr uint16_t kLargeFile = 0x0100;
  // Blocks begin right after the 7-byte marker.
  uint64_t offset = kRar4Marker.size();
  for (size_t seen = 0; seen < kMaxListedMembers; ++seen) {
    std::string head;
    if (read_exact(archive, offset, 7, head) != ExtractStatus::kExtracted) return std::nullopt;
    uint8_t type = static_cast<uint8_t>(head[2]);
    uint16_t flags = read_le16(head, 3);
    size_t size = read_le16(head, 5);
    // A block shorter than its own 7-byte head is treated as broken. Type 0x7B ends the walk
    // without a match.
    if (size < 7 || type == 0x7B) return std::nullopt;
    std::string block;
    if (read_exact(archive, offset, size, block) != ExtractStatus::kExtracted) return std::nullopt;
    // Only a long block carries a data size, the 32-bit value at offset 7 after the head. That
    // data is skipped along with the block.
    uint64_t data = (flags & kLongBlock) && size >= 11 ? read_le32(block, 7) : 0;
    if (type == 0x74 && size >= 32) {
      // With the large-file flag, 8 more bytes come before the name. The name's length is at
      // offset 26 and the CRC-32 at offset 16.
      size_t name_at = 32 + ((flags & kLargeFile) ? 8 : 0);
      size_t name_size = read_le16(block, 26);
      if (name_at + name_size > size) return std::nullopt;
      std::string stored = block.substr(name_at, name_size);
      stored = stored.substr(0, stored.find('\0'));  // a Unicode name follows a zero byte
      if (same_member_name(rar_name(stored), name)) return read_le32(block, 16);
      if ((flags & kLargeFile) && size >= 36)
        data |= static_cast<uint64_t>(read_le32(block, 32)) << 32;
    }
    // Each step moves past the block and its data, and the walk stops after kMaxListedMembers
    // blocks.
    offset += size + data;
  }
  return std::nullopt;
}

// A RAR 5 variable-length number: 7 bits a byte, lowest first.
bool read_vint(std::string_view bytes, size_t& at, uint64_t& value) {
  value = 0;
  // Each byte adds 7 bits, and a clear top bit ends the number; for example, 0x85 0x01 gives 5 + 1
  // × 128 = 133. The read fails if the bytes run out or after ten bytes. `at` is left after the
  // last byte read.
  for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
    uint8_t b = static_cast<uint8_t>(bytes[at++]);
    value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// RAR 5: headers of CRC, size, type and flags; a file header (type 2)
// holds its data CRC when its flags say so.
std::optional<uint32_t> rar5_crc(File& archive, std::string_view name) {
  constexpr size_t kMaxHeader = 2 * 1024 * 1024;
  uint64_t offset = kRar5Marker.size();
  for (size_t seen = 0; seen < kMaxListedMembers; ++seen) {
    std::string head;
    // The 7 bytes are a 4-byte CRC followed by the header size, which starts at byte 4.
    if (read_exact(archive, offset, 7, head) != ExtractStatus::kExtracted) return std::nullopt;
    size_t at = 4;
    uint64_t size;
    // A zero size, or one above 2 MiB, ends the search.
    if (!read_vint(head, at, size) || size == 0 || size > kMaxHeader) return std::nullopt;
    std::string header;
    if (read_exact(archive, offset + at, size, header) != ExtractStatus::kExtracted) {
      return std::nullopt;
    }
    // The header's body starts right after its size number.
    uint64_t next = offset + at + size;
    size_t p = 0;
    uint64_t type, flags, extra = 0, data = 0;
    if (!read_vint(header, p, type) || !read_vint(header, p, flags)) return std::nullopt;
    // Flag 1 adds an extra-area size and flag 2 a data size. Both must be read to reach the file
    // fields, and the data size is also needed to find the next header.
    if ((flags & 1) && !read_vint(header, p, extra)) return std::nullopt;
    if ((flags & 2) && !read_vint(header, p, data)) return std::nullopt;
    if (type == 5 || type == 4) return std::nullopt;  // end, or encrypted headers
    if (type == 2) {
      uint64_t file_flags, unpacked, attributes, compression, host, name_size;
      if (!read_vint(header, p, file_flags) || !read_vint(header, p, unpacked) ||
          !read_vint(header, p, attributes)) {
        return std::nullopt;
      }
      // A 4-byte field that the CRC does not depend on is passed over.
      if (file_flags & 2) p += 4;
      std::optional<uint32_t> crc;
      if (file_flags & 4) {
        // The CRC is present only when file flag 4 is set.
        if (p + 4 > header.size()) return std::nullopt;
        crc = read_le32(header, p);
        p += 4;
      }
      if (!read_vint(header, p, compression) || !read_vint(header, p, host) ||
          !read_vint(header, p, name_size) || p + name_size > header.size()) {
        return std::nullopt;
      }
      // A matching member without a stored CRC gives an empty result, which extract_library_member
      // reports as kBadCrc.
      if (same_member_name(header.substr(p, name_size), name)) return crc;
    }
    // The search stops at a data area above kMaxSkippedSize * 1024.
    if (data > kMaxSkippedSize * 1024) return std::nullopt;
    offset = next + data;
  }
  return std::nullopt;
}

// The CRC-32 a RAR archive's header gives the first member named `name`.
std::optional<uint32_t> rar_crc(File& archive, std::string_view name) {
  std::string marker;
  // An archive shorter than the 8-byte RAR 5 marker gives no CRC.
  if (read_exact(archive, 0, kRar5Marker.size(), marker) != ExtractStatus::kExtracted) {
    return std::nullopt;
  }
  if (marker == kRar5Marker) return rar5_crc(archive, name);
  // The RAR 4 marker is compared on its 7 bytes only, since the eighth byte of `marker` belongs to
  // the first block.
  if (marker.compare(0, kRar4Marker.size(), kRar4Marker) == 0) return rar4_crc(archive, name);
  return std::nullopt;
}

uint32_t crc32_of(std::string_view bytes) {
  // zlib's CRC-32 starting from 0, the same form as the CRCs read from RAR headers.
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

std::vector<std::string> list_library_members(File& archive, LibraryFormat format) {
  std::vector<std::string> names;
  Source source;
  source.file = &archive;
  // The size is taken once, and the skip and seek callbacks bound themselves by it.
  source.size = archive.size();
  ArchivePtr a = open_reader(source, format);
  if (!a) return names;
  struct archive_entry* entry = nullptr;
  // Headers are read without decoding member data. The list stops at kMaxListedMembers or at the
  // first header libarchive cannot read, keeping the names found up to there.
  while (names.size() < kMaxListedMembers && next_entry(a.get(), &entry)) {
    names.push_back(entry_name(entry));
  }
  return names;
}

ExtractStatus extract_library_member(File& archive, LibraryFormat format, std::string_view name,
                                     ExtractedMember& member) {
  // The member is reset first, so nothing from an earlier call remains on any failure.
  member = ExtractedMember{};
  Source source;
  source.file = &archive;
  source.size = archive.size();
  ArchivePtr a = open_reader(source, format);
  // A reader that cannot be opened means kReadError if reading the File failed, and kNotFound
  // otherwise.
  if (!a) return source.read_failed ? ExtractStatus::kReadError : ExtractStatus::kNotFound;
  struct archive_entry* entry = nullptr;
  uint64_t skipped = 0;
  for (size_t seen = 0; seen < kMaxListedMembers; ++seen) {
    if (!next_entry(a.get(), &entry)) {
      return source.read_failed ? ExtractStatus::kReadError : ExtractStatus::kNotFound;
    }
    std::string stored = entry_name(entry);
    if (!same_member_name(stored, name)) {
      // Only sizes that are set and positive count toward the bytes passed over before the match.
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        skipped += static_cast<uint64_t>(archive_entry_size(entry));
      }
      // For RAR and 7-Zip, once the declared sizes passed over exceed kMaxSkippedSize, the search
      // ends as kTooLarge.
      if (skips_decode(format) && skipped > kMaxSkippedSize) return ExtractStatus::kTooLarge;
      continue;
    }
    // The stored name is set before the checks, so callers see it even when extraction fails.
    member.name = stored;
    if (archive_entry_is_encrypted(entry)) return ExtractStatus::kEncrypted;
    // A declared size that is negative, or larger than kMaxMemberSize, is refused before any data
    // is read.
    if (archive_entry_size_is_set(entry) &&
        (archive_entry_size(entry) < 0 || archive_entry_size(entry) > kMaxMemberSize)) {
      return ExtractStatus::kTooLarge;
    }
    std::string contents;
    // Data is read 16 KiB at a time until libarchive returns 0 at the member's end, or a negative
    // value on failure.
    char block[16 * 1024];
    for (;;) {
      la_ssize_t got = archive_read_data(a.get(), block, sizeof block);
      if (got < 0) return failure_of(a.get(), source);
      if (got == 0) break;
      // The limit is checked as the data arrives, so it also holds for entries with no declared
      // size.
      if (contents.size() + static_cast<size_t>(got) > kMaxMemberSize) {
        return ExtractStatus::kTooLarge;
      }
      contents.append(block, static_cast<size_t>(got));
    }
    // Data shorter or longer than the declared size means the member is damaged.
    if (archive_entry_size_is_set(entry) &&
        contents.size() != static_cast<uint64_t>(archive_entry_size(entry))) {
      return ExtractStatus::kDamaged;
    }
    if (format == LibraryFormat::kRar) {
      // The CRC is found by a second walk over the raw RAR headers, and a missing CRC counts as a
      // mismatch.
      std::optional<uint32_t> crc = rar_crc(archive, stored);
      if (!crc || *crc != crc32_of(contents)) return ExtractStatus::kBadCrc;
    }
    member.contents = std::move(contents);
    return ExtractStatus::kExtracted;
  }
  return ExtractStatus::kNotFound;
}

ExtractStatus extract_lzh_member(File& archive, std::string_view name, ExtractedMember& member) {
  // The extract and list entry points below each pass a fixed format to the shared routines.
  return extract_library_member(archive, LibraryFormat::kLzh, name, member);
}

ExtractStatus extract_rar_member(File& archive, std::string_view name, ExtractedMember& member) {
  return extract_library_member(archive, LibraryFormat::kRar, name, member);
}

ExtractStatus extract_7z_member(File& archive, std::string_view name, ExtractedMember& member) {
  return extract_library_member(archive, LibraryFormat::kSevenZip, name, member);
}

std::vector<std::string> list_lzh_members(File& archive) {
  return list_library_members(archive, LibraryFormat::kLzh);
}

std::vector<std::string> list_rar_members(File& archive) {
  return list_library_members(archive, LibraryFormat::kRar);
}

std::vector<std::string> list_7z_members(File& archive) {
  return list_library_members(archive, LibraryFormat::kSevenZip);
}

}  // namespace kobrix
