// Output of the ARC decoders: bytes appended to a string, optionally through
// the run-length expansion of packed data (byte 0x90 followed by a count
// repeats the byte before it; 0x90 followed by 0 stands for 0x90 itself),
// and never past a limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kobrix {

class ArcOutput {
 public:
  ArcOutput(std::string& out, size_t limit, bool expand_runs)
      : out_(out), start_(out.size()), limit_(limit), expand_runs_(expand_runs) {}

  // Takes one decoded byte; false once the output would pass the limit.
  bool put(uint8_t c);

 private:
  bool emit(uint8_t c, size_t times);

  std::string& out_;
  size_t start_;
  size_t limit_;
  bool expand_runs_;
  bool after_mark_ = false;
  uint8_t last_ = 0;
};

// ARC method 3 (packed): the run-length expansion alone.
bool unpack_runs(std::string_view data, size_t limit, std::string& out);

}  // namespace kobrix
