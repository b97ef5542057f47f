// Encoders for the old archive methods, for tests only: they produce the
// data the extractors decode, so that every method can be checked on a round
// trip. They aim at valid output, not at good compression.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kobrix::test {

// ARC method 3: runs of 3 to 255 equal bytes become byte, 0x90, count;
// every 0x90 becomes 0x90, 0.
std::string arc_pack_runs(std::string_view data);
// ARC method 4: the packed runs, Huffman coded.
std::string arc_squeeze(std::string_view data);
// ARC methods 5 to 7: fixed 12-bit LZW with a hashed string table.
std::string arc_crunch_old(std::string_view data, int method);
// ARC method 8 (packed runs, codes up to 12 bits, with its leading byte 12).
std::string arc_crunch(std::string_view data);
// ARC method 9 (codes up to 13 bits).
std::string arc_squash(std::string_view data);
// The bare code stream of methods 8 and 9 over `data` as given, the table
// cleared whenever it is full.
std::string lzw_grouped(std::string_view data, int max_bits);

// One ARC member: header (method 1 gets the short one) and data. `crc` is
// the CRC-16 of `original`.
std::string arc_member(std::string_view name, int method, std::string_view packed,
                       std::string_view original);
inline std::string arc_end() {
  return std::string("\x1A\x00", 2);
}

// ZIP method 1, with a partial clear whenever the table is full.
std::string zip_shrink(std::string_view data);
// ZIP methods 2 to 5 (factor 1 to 4), with follower sets and repeats.
std::string zip_reduce(std::string_view data, int factor);
// Raw deflate by zlib.
std::string zip_deflate(std::string_view data);

struct ZipTestMember {
  std::string name;
  int method = 0;
  std::string packed;    // the member's data as stored
  std::string original;  // what it decodes to (for size and CRC-32)
  int flags = 0;
};
// A ZIP archive of local headers and data, followed by a central directory
// unless `with_directory` is false.
std::string zip_archive(const std::vector<ZipTestMember>& members, bool with_directory = true);

// Text of about `size` bytes from a fixed word list and seed, with some
// runs of equal bytes and 0x90 bytes mixed in.
std::string sample_text(size_t size, unsigned seed);

}  // namespace kobrix::test
