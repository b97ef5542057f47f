/*
 * Appends decoded bytes to a caller's string, at most limit_ beyond its length at construction,
 * expanding 0x90 runs when asked; unpack_runs feeds packed data through it until a byte is
 * refused.
 */
#include "archive/arc_output.h"

namespace kobrix {
namespace {
constexpr uint8_t kRunMark = 0x90;
}  // namespace

bool ArcOutput::emit(uint8_t c, size_t times) {
  if (times > limit_ - (out_.size() - start_)) return false;
  out_.append(times, static_cast<char>(c));
  return true;
}

bool ArcOutput::put(uint8_t c) {
  if (!expand_runs_) return emit(c, 1);
  if (after_mark_) {
    after_mark_ = false;
    // A count of n repeats the previous byte n - 1 more times.
    return c == 0 ? emit(kRunMark, 1) : emit(last_, c - size_t{1});
  }
  if (c == kRunMark) {
    after_mark_ = true;
    return true;
  }
  last_ = c;
  return emit(c, 1);
}

bool unpack_runs(std::string_view data, size_t limit, std::string& out) {
  ArcOutput output(out, limit, true);
  for (char c : data) {
    if (!output.put(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

}  // namespace kobrix
