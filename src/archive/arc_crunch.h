// ARC's LZW methods.
//
// Methods 5 to 7 (old crunching): fixed 12-bit codes, two codes to three
// bytes with the high bits first. The string table has 4096 slots; a new
// string goes to the slot a hash of (prefix code, byte) picks, after a
// collision to the first free slot 101 on from the end of that slot's chain.
// Method 5 uses the mid-square hash over plain bytes, 6 the same over
// run-length packed bytes, 7 a multiplicative hash over packed bytes.
//
// Methods 8 (crunched) and 9 (squashed): codes of 9 bits upwards, packed
// from the lowest bit, in groups of as many bytes as the code has bits; the
// rest of a group is skipped when the width grows or after the clear code
// 256. Method 8 starts with a byte giving the largest width (12) and packs
// runs; method 9 goes up to 13 bits over plain bytes.
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

enum class OldCrunchHash { kMidSquare, kMultiplicative };

// Methods 5 (kMidSquare, no runs), 6 (kMidSquare, runs), 7 (kMultiplicative,
// runs). Appends at most `limit` bytes to `out`; false when the data is
// damaged or the output would pass the limit.
bool uncrunch_old(std::string_view data, OldCrunchHash hash, bool runs, size_t limit,
                  std::string& out);

// Method 8.
bool uncrunch(std::string_view data, size_t limit, std::string& out);

// Method 9.
bool unsquash(std::string_view data, size_t limit, std::string& out);

}  // namespace kobrix
