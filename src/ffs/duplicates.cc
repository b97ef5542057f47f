/*
 * Decides what a duplicate pair leaves behind. duplicate_mode picks report, move or delete from
 * the settings. dispose_of_copy first makes sure the two paths are not one file, then acts on the
 * copy whose path sorts lower, moving it to FMSDUPEPATH or deleting it. same_file compares host
 * paths and then device and inode, so a pair of names reaching one file is never treated as two
 * copies.
 */
#include "ffs/duplicates.h"

#include <algorithm>

#include "ffs/move_file.h"
#include "platform/text.h"

namespace kobrix {
namespace {

// Two names of one file: the same host path, or the same device and inode.
bool same_file(FileSystem& fs, const std::string& a, const std::string& b) {
  std::string host_a = fs.host_path(a);
  // An empty host path matches nothing; otherwise two unmapped paths would count as the same file.
  if (!host_a.empty() && host_a == fs.host_path(b)) return true;
  Search search_a, search_b;
  if (fs.find_first(a, kAttrNormal, search_a) != kOk) return false;
  if (fs.find_first(b, kAttrNormal, search_b) != kOk) return false;
  const DirEntry& x = search_a.current();
  const DirEntry& y = search_b.current();
  // An inode of 0 means no identity is known, and such entries are never called equal.
  return x.inode != 0 && x.device == y.device && x.inode == y.inode;
}

}  // namespace

bool names_one_file(FileSystem& fs, std::string_view current, std::string_view previous) {
  // Equal texts are settled at once without touching the file system.
  return current == previous || same_file(fs, trim(current), trim(previous));
}

DuplicateMode duplicate_mode(const Settings& settings) {
  // delete_duplicates wins over a set FMSDUPEPATH.
  if (settings.delete_duplicates) return DuplicateMode::kDelete;
  if (!settings.FMSDUPEPATH.empty()) return DuplicateMode::kMove;
  return DuplicateMode::kReport;
}

std::string dispose_of_copy(FileSystem& fs, const Settings& settings, DuplicateMode mode,
                            std::string_view current, std::string_view previous) {
  if (mode == DuplicateMode::kReport || names_one_file(fs, current, previous)) return {};
  // The lower of the two texts is disposed of: of "C:\A\X.ZIP" and "C:\B\X.ZIP", the first goes.
  std::string path = trim(current > previous ? previous : current);
  if (fs.exists(path) != kOk) return {};
  const auto& keep = settings.NEVERDELETE;
  // NEVERDELETE must hold the trimmed path as exactly the same text.
  bool may_delete = std::find(keep.begin(), keep.end(), path) == keep.end();

  if (mode == DuplicateMode::kMove) {
    PathParts parts = split_path_copy(path, false);
    std::string destination = settings.FMSDUPEPATH + parts.base;
    if (!parts.extension.empty()) destination += "." + parts.extension;
    // A copy onto the file itself would truncate it before the delete.
    if (same_file(fs, path, destination)) return {};
    std::string reason;
    if (int rc = copy_for_move(fs, path, destination, reason); rc != kOk) {
      return unable_to_move(path, destination, rc, reason);
    }
    // The source is deleted only after the copy really exists at the destination.
    if (fs.exists(destination) == kOk && may_delete) fs.delete_file(path);
  } else if (may_delete) {
    fs.delete_file(path);
  }
  return {};
}

}  // namespace kobrix
