/*
 * Supplies the parts of the file-system interface that need no host: words for result codes,
 * stepping through a find-first list, an existence test built on find_first, and whole-file read
 * and write helpers. The helpers go through open and the File interface, so they work with any
 * FileSystem, wrappers included.
 */
#include "platform/file_system.h"

namespace kobrix {

std::string result_text(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kAccessDenied:
      return "access denied";
    case kWriteProtected:
      return "write protected";
    case kDiskFull:
      return "disk full";
    case kGeneralFailure:
      return "general failure";
    case kLockViolation:
      return "locked";
    case kFileExists:
      return "file exists";
    case kCopyShortWrite:
      return "disk full";  // a copy that could not write all it read
    case kCopyNoSource:
      return "no source";
    case kCopyNoDestination:
      return "no destination";
    default:
      return "error " + std::to_string(code);
  }
}

int FileSystem::find_next(Search& search) {
  // Past the last entry, position is set to the entry count, so repeated calls keep returning 18,
  // and an empty list returns 18 at once.
  if (search.position + 1 < search.entries.size()) {
    ++search.position;
    return kOk;
  }
  search.position = search.entries.size();
  return kNoMoreFiles;
}

int FileSystem::exists(std::string_view name) {
  Search search;
  return find_first(name, kAttrNormal, search);
}

int read_whole_file(FileSystem& fs, std::string_view name, std::string& contents) {
  contents.clear();
  std::unique_ptr<File> file;
  int rc = fs.open(name, OpenMode::kRead, file);
  if (rc != kOk) return rc;
  // Chunks of 64 KiB are read into a buffer on the stack.
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    // Each read starts at the length read so far, so the offset advances by exactly what was
    // appended; a zero count or an error ends the loop.
    rc = file->read_at(contents.size(), buffer, sizeof buffer, &got);
    if (rc != kOk || got == 0) break;
    contents.append(buffer, got);
  }
  int close_rc = file->close();
  // A read or open error takes precedence; otherwise the close result is returned, so a failed
  // flush still surfaces.
  return rc != kOk ? rc : close_rc;
}

int write_whole_file(FileSystem& fs, std::string_view name, std::string_view contents) {
  std::unique_ptr<File> file;
  int rc = fs.open(name, OpenMode::kCreate, file);
  if (rc != kOk) return rc;
  // One write at offset 0 covers the whole contents, since kCreate has just truncated the file.
  rc = file->write_at(0, contents.data(), contents.size());
  int close_rc = file->close();
  return rc != kOk ? rc : close_rc;
}

}  // namespace kobrix
