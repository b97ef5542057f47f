// Lists the members of a ZIP, ARC or PAK archive by reading the archive's
// own member headers, without running an archiver. A ZIP archive is listed
// from its central directory, or, when it has none that can be read, walked
// by its local headers from the start; ARC and PAK (which share one header
// layout) are walked by their member headers. The walk ends at the first header
// that cannot be read or checked, and at the first member whose name does
// not match the pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kobrix {

// ZIP and ARC-style are walked header by header here; the further formats
// are listed whole by their own readers (archive/further_formats.h) and
// their names walked.
enum class ArchiveFormat { kZip, kArcStyle, kLzh, kArj, kRar, kZoo, kSevenZip };

// The name the listing opens: `path`, with ".ARC" appended when it holds no
// "." at all.
std::string archive_listing_path(std::string_view path);

// ZIP when the third- and second-last characters of the name are "ZI" (in
// either case), as in a name ending in ".ZIP"; ARC-style otherwise. A
// listing opened by name takes a name of ARC-style whose extension names a
// further format (LZH or LHA, ARJ, RAR, ZOO, 7Z) as that format; the
// analysis opens such names only when the format's archiver is configured.
ArchiveFormat archive_format_of(std::string_view path);

// Matches a member name against a pattern of the 8.3 form: both are cut into
// 8 name and 3 extension positions at the first "."; a "*" in the pattern
// fills the rest of its part and matches anything there, "?" matches any
// character but not an empty position, letters match in either case.
bool member_matches_pattern(std::string_view name, std::string_view pattern);

// Status of a listing that ended: no further member could be read or the
// member did not match the pattern. Refusals (a listing already open, a
// wildcard in the archive name) give kGeneralFailure; a failed open gives
// the file system's code.
inline constexpr int kListingEnd = kNoMoreFiles;

// One archive listing. Every status is 0 for success.
class ArchiveListing {
 public:
  explicit ArchiveListing(FileSystem& fs) : fs_(&fs) {}
  // A listing over an archive given as bytes (no file system needed).
  ArchiveListing() = default;
  ~ArchiveListing() { close(); }
  ArchiveListing(const ArchiveListing&) = delete;
  ArchiveListing& operator=(const ArchiveListing&) = delete;

  // Opens the archive and reads its first member. Whatever the status, the
  // listing stays open until close().
  int open(std::string_view archive_path, std::string_view pattern);
  int open(std::unique_ptr<File> archive, ArchiveFormat format, std::string_view pattern);

  // Reads the next member; any non-zero status ends the walk for good.
  int next();

  // The current member's name: the stored ZIP name (with any directory part
  // and its "/"), or the ARC name field up to its zero byte. Names are not
  // cut to any length.
  const std::string& member_name() const { return name_; }

  // Closes the archive; harmless when nothing is open.
  void close();
  bool is_open() const { return open_; }
  // The archive being listed, for reading more of it (an extraction) while
  // the listing is open; nullptr when nothing is open.
  File* archive() const { return file_.get(); }

 private:
  int read_member();
  int read_listed_member();

  FileSystem* fs_ = nullptr;
  bool open_ = false;
  std::unique_ptr<File> file_;
  ArchiveFormat format_ = ArchiveFormat::kZip;
  std::string pattern_;
  uint64_t offset_ = 0;  // where the next member header starts
  std::string name_;
  bool finished_ = false;
  std::vector<std::string> names_;  // a further format's member names
  size_t next_name_ = 0;
  // A ZIP listed from its central directory: the member names, and the
  // number of those given so far.
  bool from_directory_ = false;
  std::vector<std::string> directory_;
  size_t next_entry_ = 0;
};

}  // namespace kobrix
