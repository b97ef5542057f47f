/*
 * Lists ZIP and ARC-style archives by walking member headers, and further formats by stepping
 * through the names their own readers return. open resets the walk and reads the first member;
 * next reads each later one. offset_ moves past a member's data only once its name matched, and
 * finished_ stays set after any failed read, so later calls keep ending. A readable ZIP central
 * directory replaces the local-header walk.
 */
#include "archive/archive_listing.h"

#include <array>
#include <optional>

#include "archive/arc_header.h"
#include "archive/archive_bits.h"
#include "archive/archive_member.h"
#include "archive/archive_reader.h"
#include "archive/further_formats.h"
#include "archive/zip_directory.h"
#include "archive/zip_header.h"

namespace kobrix {
namespace {

// Bounds for the first byte of an ARC name: printable ASCII without the blank, so a zero, blank or
// control byte ends the walk.
constexpr uint8_t kFirstNameByte = 33;
constexpr uint8_t kLastNameByte = 126;

char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The 8 name and 3 extension positions of a name or pattern; '\0' marks an
// empty position.
std::array<char, 11> name_positions(std::string_view text, bool is_pattern) {
  std::array<char, 11> positions{};
  // Cut at the first dot; without one the extension is empty, and each part beyond its width is
  // dropped, so LONGNAME1.TXT gives LONGNAME and TXT.
  size_t dot = text.find('.');
  std::string_view parts[2] = {text.substr(0, dot),
                               dot == std::string_view::npos ? "" : text.substr(dot + 1)};
  const size_t widths[2] = {8, 3};
  size_t base = 0;
  for (int p = 0; p < 2; ++p) {
    for (size_t i = 0; i < widths[p] && i < parts[p].size(); ++i) {
      // A star fills the rest of its part and ends it: pattern A*.T* gives A followed by seven
      // stars, and T followed by two.
      if (is_pattern && parts[p][i] == '*') {
        for (size_t k = i; k < widths[p]; ++k) positions[base + k] = '*';
        break;
      }
      positions[base + i] = parts[p][i];
    }
    base += widths[p];
  }
  return positions;
}

}  // namespace

std::string archive_listing_path(std::string_view path) {
  std::string result(path);
  // Any dot counts, even one in a directory name, so C:\DIR.X\OLD is opened unchanged.
  if (result.find('.') == std::string::npos) result += ".ARC";
  return result;
}

ArchiveFormat archive_format_of(std::string_view path) {
  size_t n = path.size();
  // Only those two characters are checked: ODD.ZIX counts as ZIP, and a name shorter than three
  // characters never does.
  if (n >= 3 && upper_ascii(path[n - 3]) == 'Z' && upper_ascii(path[n - 2]) == 'I') {
    return ArchiveFormat::kZip;
  }
  return ArchiveFormat::kArcStyle;
}

bool member_matches_pattern(std::string_view name, std::string_view pattern) {
  std::array<char, 11> n = name_positions(name, false);
  std::array<char, 11> p = name_positions(pattern, true);
  for (size_t i = 0; i < n.size(); ++i) {
    if (p[i] == '*') continue;
    if (p[i] == '?') {
      if (n[i] == '\0') return false;
      continue;
    }
    // Empty positions compare too, so pattern ABC.TXT fails on name AB.TXT, as C meets an empty
    // position.
    if (upper_ascii(p[i]) != upper_ascii(n[i])) return false;
  }
  return true;
}

int ArchiveListing::open(std::string_view archive_path, std::string_view pattern) {
  // These refusals come before open_ is set, so they leave the listing closed.
  if (open_ || archive_path.find_first_of("*?") != std::string_view::npos) {
    return kGeneralFailure;
  }
  std::string path = archive_listing_path(archive_path);
  std::unique_ptr<File> file;
  if (fs_ == nullptr) return kGeneralFailure;
  int result = fs_->open(path, OpenMode::kRead, file);
  if (result != kOk) return result;
  ArchiveFormat format = archive_format_of(path);
  // Only ARC-style names are checked for a further format's extension; a name taken as ZIP stays
  // ZIP.
  if (format == ArchiveFormat::kArcStyle) format = further_format_of(path).value_or(format);
  return open(std::make_unique<ArchiveReader>(std::move(file)), format, pattern);
}

int ArchiveListing::open(std::unique_ptr<File> archive, ArchiveFormat format,
                         std::string_view pattern) {
  if (open_) return kGeneralFailure;
  // Set before the first read, so the listing stays open even when that read fails, and needs
  // close() before another open.
  open_ = true;
  file_ = std::move(archive);
  format_ = format;
  pattern_ = pattern;
  offset_ = 0;
  finished_ = false;
  names_.clear();
  next_name_ = 0;
  if (format_ != ArchiveFormat::kZip && format_ != ArchiveFormat::kArcStyle) {
    names_ = list_further_members(*file_, format_);
  }
  directory_.clear();
  next_entry_ = 0;
  std::vector<ZipEntry> entries;
  // When the central directory cannot be read, from_directory_ stays false and the walk falls back
  // to local headers from offset 0.
  from_directory_ = format == ArchiveFormat::kZip && read_zip_directory(*file_, entries);
  for (ZipEntry& entry : entries) directory_.push_back(std::move(entry.name));
  return read_member();
}

int ArchiveListing::next() {
  return read_member();
}

void ArchiveListing::close() {
  if (file_) file_->close();
  file_.reset();
  open_ = false;
  finished_ = false;
  name_.clear();
  names_.clear();
  directory_.clear();
  from_directory_ = false;
}

int ArchiveListing::read_listed_member() {
  // As in a header walk, a name that fails the pattern ends the listing rather than being skipped;
  // each name is moved out, since it is given once.
  if (next_name_ >= names_.size()) return kListingEnd;
  std::string& name = names_[next_name_++];
  if (!member_matches_pattern(name, pattern_)) return kListingEnd;
  name_ = std::move(name);
  finished_ = false;
  return kOk;
}

int ArchiveListing::read_member() {
  if (!open_ || finished_ || !file_) return kListingEnd;
  finished_ = true;  // until this member has been read and matched
  name_.clear();
  if (format_ != ArchiveFormat::kZip && format_ != ArchiveFormat::kArcStyle) {
    return read_listed_member();
  }
  std::string header, name;
  uint64_t data_end = offset_;
  if (from_directory_) {
    if (next_entry_ >= directory_.size()) return kListingEnd;
    name = directory_[next_entry_++];
  } else if (format_ == ArchiveFormat::kZip) {
    if (read_exact(*file_, offset_, kZipLocalHeaderSize, header) != ExtractStatus::kExtracted ||
        header.compare(0, 4, "PK\3\4") != 0) {
      return kListingEnd;
    }
    size_t name_length = read_le16(header, kZipLocalNameLength);
    if (read_exact(*file_, offset_ + kZipLocalHeaderSize, name_length, name) !=
        ExtractStatus::kExtracted) {
      return kListingEnd;
    }
    // The next header is sought right after the compressed data, so a zero size in the local
    // header points inside this member's data, where the signature check then decides.
    data_end = offset_ + kZipLocalHeaderSize + name_length +
               read_le16(header, kZipLocalExtraLength) + read_le32(header, kZipLocalPacked);
  } else {
    if (read_exact(*file_, offset_, kArcShortHeaderSize, header) != ExtractStatus::kExtracted) {
      return kListingEnd;
    }
    uint8_t method = static_cast<uint8_t>(header[kArcMethod]);
    uint8_t first = static_cast<uint8_t>(header[kArcName]);
    if (static_cast<uint8_t>(header[0]) != kArcMarker || method == kArcMarker ||
        first < kFirstNameByte || first > kLastNameByte) {
      return kListingEnd;
    }
    size_t header_size = kArcShortHeaderSize;
    if (method != kArcOldStored) {
      std::string rest;
      // The remaining four bytes are read only to prove the original-size field is there; their
      // value is not used.
      if (read_exact(*file_, offset_ + kArcShortHeaderSize, kArcHeaderSize - kArcShortHeaderSize,
                     rest) != ExtractStatus::kExtracted) {
        return kListingEnd;
      }
      header_size = kArcHeaderSize;
    }
    name = arc_member_name(header);
    data_end = offset_ + header_size + read_le32(header, kArcPacked);
  }
  // A mismatch ends the walk with offset_ left at this header, so no later member is reached.
  if (!member_matches_pattern(name, pattern_)) return kListingEnd;
  name_ = std::move(name);
  offset_ = data_end;
  finished_ = false;
  return kOk;
}

}  // namespace kobrix
