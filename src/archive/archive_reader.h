// A read-only archive seen through a small window: a read of a few bytes
// fetches a block from the file, and the reads of headers, names and small
// members that follow are answered from that block. Every archive the
// nightly run looks into is read this way, most of them only at their head.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kobrix {

class ArchiveReader : public File {
 public:
  // A read shorter than this fetches this many bytes.
  static constexpr size_t kBlock = 512;
  // Reads longer than this go to the file without being kept.
  static constexpr size_t kMaxKept = 128 * 1024;

  explicit ArchiveReader(std::unique_ptr<File> file) : file_(std::move(file)) {}

  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override;
  int write_at(uint64_t, const char*, size_t) override { return kAccessDenied; }
  // The archive's size, asked of the file once.
  uint64_t size() override {
    if (!size_known_) size_ = file_->size();
    size_known_ = true;
    return size_;
  }
  int close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  std::string kept_;  // the bytes of the last block read
  uint64_t kept_offset_ = 0;
  uint64_t size_ = 0;
  bool size_known_ = false;
};

}  // namespace kobrix
