/*
 * Looks up one member of an ARC archive by name and decodes it. extract_arc_member walks the
 * headers from offset zero, skipping each non-matching member by its packed size, until a name
 * matches, the end marker appears or the headers stop making sense. For the match it checks method
 * and size limits, reads the packed data, sends it through decode to the method's decoder, and
 * accepts the result only if the length equals the original size and the CRC-16 matches the
 * header.
 */
#include "archive/arc_extract.h"

#include "archive/arc_crunch.h"
#include "archive/arc_header.h"
#include "archive/arc_output.h"
#include "archive/arc_unsqueeze.h"
#include "archive/archive_bits.h"
#include "archive/crc16.h"

namespace kobrix {
namespace {

enum Method : uint8_t {
  kEnd = 0,
  kOldStored = 1,
  kStored = 2,
  kPacked = 3,
  kSqueezed = 4,
  kCrunchedPlain = 5,
  kCrunchedRuns = 6,
  kCrunchedFastHash = 7,
  kCrunched = 8,
  kSquashed = 9,
};

// Dispatches on the method byte; `size` is the original size from the header, used by decoders as
// their output limit.
bool decode(uint8_t method, std::string_view data, size_t size, std::string& out) {
  switch (method) {
    case kOldStored:
    case kStored:
      // Stored members are copied unchanged; the caller still checks the length against `size`.
      out = data;
      return true;
    case kPacked:
      return unpack_runs(data, size, out);
    case kSqueezed:
      return unsqueeze(data, size, out);
    case kCrunchedPlain:
      return uncrunch_old(data, OldCrunchHash::kMidSquare, false, size, out);
    case kCrunchedRuns:
      return uncrunch_old(data, OldCrunchHash::kMidSquare, true, size, out);
    case kCrunchedFastHash:
      return uncrunch_old(data, OldCrunchHash::kMultiplicative, true, size, out);
    case kCrunched:
      return uncrunch(data, size, out);
    // Only method 9 reaches here, because the caller returns earlier for 0 and for anything above
    // 9.
    default:
      return unsquash(data, size, out);
  }
}

}  // namespace

ExtractStatus extract_arc_member(File& archive, std::string_view name, ExtractedMember& member) {
  // Reset first, so every failing return leaves `contents` empty.
  member = ExtractedMember{};
  uint64_t offset = 0;
  std::string header, rest;
  for (;;) {
    ExtractStatus read = read_exact(archive, offset, kArcShortHeaderSize, header);
    if (read == ExtractStatus::kReadError) return read;
    // A short read or a missing marker byte ends the walk as not found, not as damage.
    if (read != ExtractStatus::kExtracted || static_cast<uint8_t>(header[0]) != kArcMarker) {
      return ExtractStatus::kNotFound;
    }
    uint8_t method = static_cast<uint8_t>(header[kArcMethod]);
    if (method == kEnd) return ExtractStatus::kNotFound;
    uint32_t packed = read_le32(header, kArcPacked);
    uint32_t size = packed;
    size_t header_size = kArcShortHeaderSize;
    // Old-stored headers are the short form and have no separate original-size field, so there
    // size equals the packed size.
    if (method != kArcOldStored) {
      read = read_exact(archive, offset + kArcShortHeaderSize, kArcHeaderSize - kArcShortHeaderSize,
                        rest);
      if (read != ExtractStatus::kExtracted)
        return read == ExtractStatus::kReadError ? read : ExtractStatus::kNotFound;
      header += rest;
      size = read_le32(header, kArcSize);
      header_size = kArcHeaderSize;
    }
    std::string stored = arc_member_name(header);
    uint64_t data_offset = offset + header_size;
    if (!same_member_name(stored, name)) {
      // Mismatched members are skipped whatever their method, so unknown methods earlier in the
      // archive do not stop the search.
      offset = data_offset + packed;
      continue;
    }

    // The stored name is returned even when the later steps fail.
    member.name = stored;
    if (method > kSquashed) return ExtractStatus::kUnknownMethod;
    // Both limits are checked before any member data is read.
    if (size > kMaxMemberSize || packed > kMaxPackedSize) return ExtractStatus::kTooLarge;
    std::string data;
    read = read_exact(archive, data_offset, packed, data);
    if (read != ExtractStatus::kExtracted) return read;
    std::string contents;
    // A decoder that stops early or yields a different length means the member is damaged.
    if (!decode(method, data, size, contents) || contents.size() != size) {
      return ExtractStatus::kDamaged;
    }
    if (crc16(contents) != read_le16(header, kArcCrc)) return ExtractStatus::kBadCrc;
    member.contents = std::move(contents);
    return ExtractStatus::kExtracted;
  }
}

}  // namespace kobrix
