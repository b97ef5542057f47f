/*
 * Answers reads from one kept block of the file when the block covers them, and otherwise fetches
 * a new block at the requested offset.
 */
#include "archive/archive_reader.h"

#include <algorithm>
#include <cstring>

namespace kobrix {

int ArchiveReader::read_at(uint64_t offset, char* buffer, size_t n, size_t* got) {
  *got = 0;
  // The request must lie wholly inside the kept block. With 512 bytes kept from 0, a read of 11
  // bytes at 30 is answered because 30 + 11 ≤ 512. Checking the difference first keeps the
  // subtraction from wrapping.
  if (offset >= kept_offset_ && offset - kept_offset_ <= kept_.size() &&
      n <= kept_.size() - (offset - kept_offset_)) {
    if (n > 0) std::memcpy(buffer, kept_.data() + (offset - kept_offset_), n);
    *got = n;
    return kOk;
  }
  if (n > kMaxKept) return file_->read_at(offset, buffer, n, got);
  // A short read fetches kBlock bytes, so the headers that follow it come from memory.
  kept_.resize(std::max(n, kBlock));
  size_t read = 0;
  int rc = file_->read_at(offset, kept_.data(), kept_.size(), &read);
  if (rc != kOk) {
    // The bytes beyond those asked for may be what cannot be read.
    kept_.clear();
    // The kept block is already cleared here, so later reads at this offset cannot be answered
    // from stale bytes.
    return file_->read_at(offset, buffer, n, got);
  }
  kept_.resize(read);
  kept_offset_ = offset;
  *got = std::min(n, read);
  if (*got > 0) std::memcpy(buffer, kept_.data(), *got);
  return kOk;
}

}  // namespace kobrix
