// The static-Huffman LZ77 coding of LHA's -lh5- to -lh7- methods, which ARJ
// (methods 1 to 3) and ZOO (its lh5 method) use too, with their own window:
// blocks of codes, each opened by its code-length tables, of literal bytes
// and of matches (a length of 3 to 256 and a distance back into the bytes
// already decoded). Bits are taken from the highest bit of each byte down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kobrix {

// The distance coding: `position_codes` distance codes (the window's bit
// count + 1), their code lengths sent in `position_bits`-bit counts.
struct LzhCoding {
  int position_codes;
  int position_bits;
};

inline constexpr LzhCoding kLh5Coding{14, 4};  // 8 KiB window (LHA -lh5-, ZOO)
inline constexpr LzhCoding kArjCoding{17, 5};  // ARJ methods 1-3 (26 KiB window)

// Decodes `data` into exactly `size` bytes in `out`; false when the data is
// damaged (a table that is no code, a match reaching before the start, the
// data ending first).
bool lzh_decode(std::string_view data, LzhCoding coding, size_t size, std::string& out);

// ARJ's method 4: literals and matches with lengths and distances in
// unary-prefixed binary, no tables.
bool arj_fast_decode(std::string_view data, size_t size, std::string& out);

}  // namespace kobrix
