#include "ffs/move_file.h"

#include <memory>

#include "ffs/duplicates.h"
#include "platform/text.h"

namespace kobrix {
namespace {

enum class Relation { kSame, kPrefix, kDifferent };

// How the file at a move's destination stands to its source: the same
// bytes, the first bytes only (a copy that stopped part way), or another
// file. Returns 0, or the code of a file that cannot be read.
int compare_files(FileSystem& fs, const std::string& source, const std::string& destination,
                  Relation& relation) {
  relation = Relation::kDifferent;
  std::unique_ptr<File> from, to;
  if (int rc = fs.open(source, OpenMode::kRead, from); rc != kOk) return rc;
  if (int rc = fs.open(destination, OpenMode::kRead, to); rc != kOk) return rc;
  const uint64_t to_size = to->size();
  if (to_size > from->size()) return kOk;
  char block_from[16384];
  char block_to[16384];
  for (uint64_t offset = 0; offset < to_size;) {
    size_t got_from = 0;
    size_t got_to = 0;
    if (int rc = from->read_at(offset, block_from, sizeof block_from, &got_from); rc != kOk) {
      return rc;
    }
    if (int rc = to->read_at(offset, block_to, sizeof block_to, &got_to); rc != kOk) return rc;
    if (got_to == 0 || got_to > got_from ||
        std::string_view(block_from, got_to) != std::string_view(block_to, got_to)) {
      return kOk;
    }
    offset += got_to;
  }
  relation = to_size == from->size() ? Relation::kSame : Relation::kPrefix;
  return kOk;
}

}  // namespace

int copy_for_move(FileSystem& fs, const std::string& source, const std::string& destination,
                  std::string& reason) {
  reason.clear();
  if (fs.exists(destination) == kOk) {
    if (names_one_file(fs, source, destination)) {
      reason = "the destination is the file itself";
      return kAccessDenied;
    }
    Relation relation = Relation::kDifferent;
    if (int rc = compare_files(fs, source, destination, relation); rc != kOk) {
      reason = "the file there cannot be compared: " + result_text(rc);
      return rc;
    }
    if (relation == Relation::kSame) return kOk;
    if (relation == Relation::kDifferent) {
      reason = "a different file of that name is there";
      return kFileExists;
    }
    // The first part of this very file: a copy that an earlier night could
    // not finish. It is made again.
  }
  int rc = fs.copy_file(source, destination);
  if (rc != kOk) {
    // What a failed copy left there is the move's own: no later night may
    // take it for a different file.
    if (fs.exists(destination) == kOk) fs.delete_file(destination);
    reason = result_text(rc);
  }
  return rc;
}

std::string unable_to_move(const std::string& source, const std::string& destination, int code,
                           const std::string& reason) {
  return "Unable to Move " + source + " to " + destination + " (Error" + number_to_text(code) +
         ", " + reason + ")";
}

}  // namespace kobrix
