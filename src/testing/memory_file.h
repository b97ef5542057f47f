// A read-only File over bytes in memory, so that tests and fuzzers run the
// archive readers on byte strings.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace kobrix {

class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (offset < bytes_.size()) {
      *got = std::min<uint64_t>(n, bytes_.size() - offset);
      std::memcpy(buffer, bytes_.data() + offset, *got);
    }
    return kOk;
  }
  int write_at(uint64_t, const char*, size_t) override { return kAccessDenied; }
  uint64_t size() override { return bytes_.size(); }
  int close() override { return kOk; }

 private:
  std::string bytes_;
};

}  // namespace kobrix
