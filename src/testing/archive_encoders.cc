/*
 * Encoders that build test inputs for the archive readers: ARC run packing, squeezing, two crunch
 * forms and squashing, ZIP shrinking, reducing and deflating. Further functions wrap packed data
 * into ARC members and ZIP archives. Each encoder takes the plain bytes and returns the packed
 * bytes as a string; squeezing and most crunch forms pass the data through arc_pack_runs first.
 * BitWriter collects variable-width codes from the lowest bit up. sample_text makes repeatable
 * text with long runs, 0x90 bytes and random bytes, to reach those paths.
 */
#include "testing/archive_encoders.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <queue>
#include <vector>

#include "archive/crc16.h"

namespace kobrix::test {
namespace {

// Packs bits into bytes from the lowest bit up; current_ holds the partial byte and used_ its
// filled bits, 0 to 7 between calls.
class BitWriter {
 public:
  // Appends `bits` bits of `value`, lowest first.
  void put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      // Bit i of value lands at bit used_ of the partial byte: put(5, 3) then put(1, 1) leaves
      // 0b1101.
      if (value >> i & 1) current_ |= static_cast<uint8_t>(1 << used_);
      if (++used_ == 8) flush_byte();
    }
  }
  // The bytes written, the last one padded with zeros.
  std::string finish() {
    if (used_ > 0) flush_byte();
    std::string result;
    // Swapping empties out_, so the writer starts fresh; lzw_grouped relies on this to end one
    // group and begin the next.
    result.swap(out_);
    return result;
  }

 private:
  void flush_byte() {
    out_.push_back(static_cast<char>(current_));
    current_ = 0;
    used_ = 0;
  }
  std::string out_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// Lowest byte first.
void put_le16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}

void put_le32(std::string& out, uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}

// Bytes are read unsigned, so values of 0x80 and up index the tables correctly.
uint8_t byte_at(std::string_view s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

}  // namespace

// --- ARC -------------------------------------------------------------------

std::string arc_pack_runs(std::string_view data) {
  // A repeated byte is written once, then 0x90 markers whose count n repeats it n-1 more times, at
  // most 254 per marker; a single leftover copy is written plainly. For example, 300 copies of A
  // become A, 0x90 255, 0x90 46.
  std::string out;
  size_t i = 0;
  while (i < data.size()) {
    uint8_t c = byte_at(data, i);
    size_t run = 1;
    while (i + run < data.size() && byte_at(data, i + run) == c) ++run;
    i += run;
    // A data 0x90 is written as 0x90 0x00 for every copy and is never run-coded.
    if (c == 0x90) {
      for (size_t k = 0; k < run; ++k) out.append("\x90\x00", 2);
      continue;
    }
    out.push_back(static_cast<char>(c));
    size_t more = run - 1;
    while (more >= 2) {
      size_t take = std::min<size_t>(more, 254);
      out.push_back('\x90');
      out.push_back(static_cast<char>(take + 1));
      more -= take;
    }
    if (more == 1) out.push_back(static_cast<char>(c));
  }
  return out;
}

// Counts each byte of the run-packed data plus an end symbol, 256, and builds a Huffman tree by
// joining the two lightest items until one is left. It writes the node count, each node's two
// children as 16-bit values, then the bit codes of the data and the end symbol.
std::string arc_squeeze(std::string_view data) {
  std::string runs = arc_pack_runs(data);
  constexpr int kEnd = 256;
  std::vector<uint64_t> weight(257, 0);
  for (char c : runs) ++weight[static_cast<uint8_t>(c)];
  // The end symbol always has weight 1, so it is always in the tree and marks where the data
  // stops.
  weight[kEnd] = 1;

  // Nodes as built (root last); a child >= 0 is a node, < 0 the leaf -(v+1).
  std::vector<std::pair<int, int>> built;
  using Item = std::pair<uint64_t, int>;  // weight, child reference
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int v = 0; v <= kEnd; ++v) {
    if (weight[v] > 0) queue.push({weight[v], -(v + 1)});
  }
  // Empty input leaves only the end symbol; one node with that leaf on both sides still gives it a
  // one-bit code.
  if (queue.size() == 1) {
    built.push_back({-(kEnd + 1), -(kEnd + 1)});
  } else {
    while (queue.size() > 1) {
      Item a = queue.top();
      queue.pop();
      Item b = queue.top();
      queue.pop();
      built.push_back({a.second, b.second});
      queue.push({a.first + b.first, static_cast<int>(built.size()) - 1});
    }
  }
  // Renumber so that the root is node 0.
  int count = static_cast<int>(built.size());
  // Nodes were built leaves first with the root last; node i becomes count-1-i, so the root is 0,
  // and leaf references keep their negative form.
  auto renumber = [count](int child) { return child >= 0 ? count - 1 - child : child; };
  std::vector<std::pair<int, int>> nodes(count);
  for (int i = 0; i < count; ++i) {
    nodes[count - 1 - i] = {renumber(built[i].first), renumber(built[i].second)};
  }
  std::vector<std::vector<int>> codes(257);
  // Depth-first walk from the root: the 0s and 1s on the way to a leaf form its code, 0 for the
  // first child and 1 for the second.
  std::vector<std::pair<int, std::vector<int>>> stack = {{0, {}}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    int children[2] = {nodes[node].first, nodes[node].second};
    for (int bit = 0; bit < 2; ++bit) {
      std::vector<int> longer = path;
      longer.push_back(bit);
      if (children[bit] >= 0) {
        stack.push_back({children[bit], longer});
      } else if (codes[-(children[bit] + 1)].empty()) {
        codes[-(children[bit] + 1)] = longer;
      }
    }
  }

  std::string out;
  put_le16(out, static_cast<uint32_t>(count));
  for (auto [left, right] : nodes) {
    // A negative leaf reference is written as its 16-bit two's complement: byte 65 is leaf -66,
    // written 0xFFBE.
    put_le16(out, static_cast<uint16_t>(left));
    put_le16(out, static_cast<uint16_t>(right));
  }
  BitWriter bits;
  auto put_symbol = [&](int v) {
    for (int bit : codes[v]) bits.put(static_cast<uint32_t>(bit), 1);
  };
  // Each symbol's code goes out bit by bit in path order.
  for (char c : runs) put_symbol(static_cast<uint8_t>(c));
  put_symbol(kEnd);
  return out + bits.finish();
}

// Old 12-bit LZW crunch. Method 5 codes the bytes as given; other methods code the run-packed
// data. The 4096-slot table is filled by hashing (prefix, byte) to a home slot and chaining
// collisions, and each code written is a slot number.
std::string arc_crunch_old(std::string_view data, int method) {
  std::string input = method == 5 ? std::string(data) : arc_pack_runs(data);
  constexpr unsigned kSlots = 4096;
  constexpr unsigned kNone = 0xFFFF;
  struct Slot {
    bool used = false;
    unsigned next = 0;
  };
  std::vector<Slot> slots(kSlots);
  unsigned filled = 0;
  std::map<std::pair<unsigned, unsigned>, unsigned> strings;  // (prefix, byte) -> slot
  auto add = [&](unsigned prefix, unsigned byte) {
    // The key is prefix plus byte, kept to 16 bits. Method 7 multiplies it; other methods square
    // the key with bit 11 set and keep bits 6 to 17 of the square.
    unsigned key = (prefix + byte) & 0xFFFF;
    unsigned home;
    if (method == 7) {
      home = (key * 15073) & 0xFFF;
    } else {
      unsigned v = (key | 0x800) & 0xFFFF;
      home = (v * v >> 6) & 0xFFF;
    }
    unsigned slot = home;
    // On a collision the chain from the home slot is followed to its end. The search starts 101
    // slots past the chain's last slot, steps to the first free slot (wrapping at 4096) and links
    // it to the chain.
    if (slots[home].used) {
      unsigned last = home;
      while (slots[last].next != 0) last = slots[last].next;
      slot = (last + 101) % kSlots;
      while (slots[slot].used) slot = (slot + 1) % kSlots;
      slots[last].next = slot;
    }
    slots[slot].used = true;
    ++filled;
    strings[{prefix, byte}] = slot;
  };
  // The 256 single bytes are entered under the prefix kNone, so a byte's code is the slot it
  // hashed to, not its value.
  for (unsigned c = 0; c < 256; ++c) add(kNone, c);

  std::vector<unsigned> codes;
  if (!input.empty()) {
    unsigned w = strings[{kNone, byte_at(input, 0)}];
    for (size_t i = 1; i < input.size(); ++i) {
      unsigned c = byte_at(input, i);
      auto found = strings.find({w, c});
      if (found != strings.end()) {
        w = found->second;
        continue;
      }
      codes.push_back(w);
      // After all 4096 slots are filled, no string is added and the table stays fixed.
      if (filled < kSlots) add(w, c);
      w = strings[{kNone, c}];
    }
    codes.push_back(w);
  }
  std::string out;
  // Codes are 12 bits, packed two to three bytes, high bits first: 0xABC and 0xDEF give AB CD EF.
  // An odd last code takes two bytes, the second with a zero low half.
  for (size_t i = 0; i < codes.size(); i += 2) {
    unsigned a = codes[i];
    out.push_back(static_cast<char>(a >> 4));
    if (i + 1 < codes.size()) {
      unsigned b = codes[i + 1];
      out.push_back(static_cast<char>((a & 0xF) << 4 | b >> 8));
      out.push_back(static_cast<char>(b & 0xFF));
    } else {
      out.push_back(static_cast<char>((a & 0xF) << 4));
    }
  }
  return out;
}

// LZW with codes growing from 9 bits up to max_bits, where code 256 clears the table. Codes go out
// in groups of eight; a group cut short by a width change or a clear is padded to bits bytes, the
// size of a full group at the old width. Empty data gives an empty result.
std::string lzw_grouped(std::string_view data, int max_bits) {
  if (data.empty()) return "";
  // max_max is the code limit at the top width: 4096 for 12 bits.
  const unsigned max_max = 1u << max_bits;
  int bits = 9;
  unsigned max_code = 511;
  unsigned next_free = 257;
  bool clearing = false;
  std::string out;
  BitWriter group;
  int in_group = 0;
  auto output = [&](unsigned code) {
    group.put(code, bits);
    if (++in_group == 8) {
      out += group.finish();
      in_group = 0;
    }
    // The check follows the write and uses the table size before this step's entry. After entry
    // 511 is added, the next code still goes out in 9 bits, and only then does the width become
    // 10.
    if (next_free > max_code || clearing) {
      // A width change or a clear ends the group, padded to its full size.
      if (in_group > 0) {
        std::string part = group.finish();
        // finish pads to a byte, and the resize pads with zero bytes to the length of eight codes
        // at this width, for example 9 bytes at 9 bits.
        part.resize(static_cast<size_t>(bits), '\0');
        out += part;
        in_group = 0;
      }
      if (clearing) {
        bits = 9;
        max_code = 511;
        clearing = false;
      } else {
        ++bits;
        // At the top width max_code equals max_max, which next_free never exceeds, so the width
        // stops growing.
        max_code = bits == max_bits ? max_max : (1u << bits) - 1;
      }
    }
  };
  std::map<std::pair<unsigned, unsigned>, unsigned> strings;
  unsigned w = byte_at(data, 0);
  for (size_t i = 1; i < data.size(); ++i) {
    unsigned c = byte_at(data, i);
    auto found = strings.find({w, c});
    if (found != strings.end()) {
      w = found->second;
      continue;
    }
    output(w);
    if (next_free < max_max) {
      strings[{w, c}] = next_free++;
    } else {
      // On a full table, code 256 is written at the current width, the group is padded, and the
      // width returns to 9; numbering restarts at 257 because 256 is the clear code.
      strings.clear();
      next_free = 257;
      clearing = true;
      output(256);
    }
    w = c;
  }
  output(w);
  if (in_group > 0) out += group.finish();
  return out;
}

std::string arc_crunch(std::string_view data) {
  // One 0x0C byte precedes the 12-bit stream of run-packed data; squashing has neither that byte
  // nor run packing.
  return std::string(1, '\x0C') + lzw_grouped(arc_pack_runs(data), 12);
}

std::string arc_squash(std::string_view data) {
  return lzw_grouped(data, 13);
}

// Writes the member header: 0x1A, the method, the name cut to 12 characters and zero-filled to 13,
// the packed size, a fixed date and time, and the CRC-16 of the original. The original size is
// added for every method but 1, and the packed bytes follow.
std::string arc_member(std::string_view name, int method, std::string_view packed,
                       std::string_view original) {
  std::string out;
  out.push_back('\x1A');
  out.push_back(static_cast<char>(method));
  std::string field(name.substr(0, 12));
  field.resize(13, '\0');
  out += field;
  put_le32(out, static_cast<uint32_t>(packed.size()));
  put_le16(out, 0x1A21);  // date
  put_le16(out, 0x6000);  // time
  put_le16(out, crc16(original));
  if (method != 1) put_le32(out, static_cast<uint32_t>(original.size()));
  return out + std::string(packed);
}

// --- ZIP -------------------------------------------------------------------

std::string zip_shrink(std::string_view data) {
  // Shrink LZW: codes start at 9 bits. Code 256 followed by 1 widens codes by one bit, and 256
  // followed by 2 clears the table's leaves; freed codes are reused lowest first.
  constexpr int kSize = 8192;
  std::vector<int> prefix(kSize, -1);
  std::vector<bool> used(kSize, false);
  std::fill(used.begin(), used.begin() + 257, true);
  std::map<std::pair<int, int>, int> strings;  // (prefix, byte) -> code
  std::vector<std::pair<int, int>> key_of(kSize);
  int next_free = 257;
  int bits = 9;
  BitWriter out;
  auto emit = [&](int code) {
    // The width grows only when a code doesn't fit: sending 512 at 9 bits first writes 256 and 1,
    // then 512 in 10 bits.
    while (code >= 1 << bits) {
      out.put(256, bits);
      out.put(1, bits);
      ++bits;
    }
    out.put(static_cast<uint32_t>(code), bits);
  };
  auto lowest_free = [&](int from) {
    while (from < kSize && used[from]) ++from;
    return from;
  };
  // Scans every code for an entry that extends this one.
  auto has_children = [&](int code) {
    for (int c = 257; c < kSize; ++c) {
      if (used[c] && prefix[c] == code) return true;
    }
    return false;
  };
  auto add = [&](int w, int c) {
    used[next_free] = true;
    prefix[next_free] = w;
    key_of[next_free] = {w, c};
    strings[{w, c}] = next_free;
    next_free = lowest_free(next_free + 1);
  };
  if (data.empty()) return "";
  int w = byte_at(data, 0);
  for (size_t i = 1; i < data.size(); ++i) {
    int c = byte_at(data, i);
    auto found = strings.find({w, c});
    if (found != strings.end()) {
      w = found->second;
      continue;
    }
    emit(w);
    // A full table is partly cleared only when w would survive the clear, so (w, c) can then be
    // added; otherwise the table stays full and no string is added.
    if (next_free < kSize) {
      add(w, c);
    } else if (w < 257 || has_children(w)) {
      // Full: drop the leaves, but only when the string just sent stays.
      out.put(256, bits);
      out.put(2, bits);
      std::vector<bool> is_prefix(kSize, false);
      // Marks every code that some entry extends; unmarked entries are the leaves, freed along
      // with their lookup keys.
      for (int k = 257; k < kSize; ++k) {
        if (used[k] && prefix[k] >= 0) is_prefix[prefix[k]] = true;
      }
      for (int k = 257; k < kSize; ++k) {
        if (used[k] && !is_prefix[k]) {
          used[k] = false;
          strings.erase(key_of[k]);
        }
      }
      // add always moves next_free to the next unused code, so freed codes are taken from the
      // lowest up.
      next_free = lowest_free(257);
      add(w, c);
    }
    w = c;
  }
  emit(w);
  return out.finish();
}

std::string zip_reduce(std::string_view data, int factor) {
  // With factor 2, length_mask is 63, distances reach 1024 and lengths reach 321.
  const unsigned length_mask = 0xFFu >> factor;
  const size_t max_distance = (size_t{1} << factor) * 256;
  const size_t max_length = length_mask + 255 + 3;
  std::string mid;  // the byte stream before the follower-set coding
  size_t pos = 0;
  while (pos < data.size()) {
    size_t best_length = 0, best_distance = 0;
    // Every distance is tried; the strict comparison keeps the smallest distance among equal
    // lengths.
    for (size_t d = 1; d <= std::min(pos, max_distance); ++d) {
      size_t n = 0;
      while (pos + n < data.size() && n < max_length && data[pos + n] == data[pos + n - d]) ++n;
      if (n > best_length) {
        best_length = n;
        best_distance = d;
      }
    }
    if (best_length >= 4) {
      size_t d = best_distance - 1;
      unsigned extra = static_cast<unsigned>(best_length - 3);
      // Worked numbers with factor 2: length 10 at distance 300 gives d 299 and extra 7, so v is
      // 1<<6|7 = 71 and the bytes are 0x90, 71, 43. When extra reaches the mask, v holds the mask
      // and a further byte holds the rest.
      unsigned v = static_cast<unsigned>(d >> 8) << (8 - factor) | std::min(extra, length_mask);
      mid.push_back('\x90');
      mid.push_back(static_cast<char>(v));
      if (extra >= length_mask) mid.push_back(static_cast<char>(extra - length_mask));
      mid.push_back(static_cast<char>(d & 0xFF));
      pos += best_length;
    } else {
      mid.push_back(data[pos]);
      if (byte_at(data, pos) == 0x90) mid.push_back('\0');
      ++pos;
    }
  }

  // pairs[j] counts how often each byte follows byte j, taking 0 as the byte before the first one.
  std::vector<std::map<uint8_t, int>> pairs(256);
  uint8_t last = 0;
  for (char ch : mid) {
    ++pairs[last][static_cast<uint8_t>(ch)];
    last = static_cast<uint8_t>(ch);
  }
  std::vector<std::vector<uint8_t>> followers(256);
  for (int j = 0; j < 256; ++j) {
    std::vector<std::pair<int, uint8_t>> ranked;
    for (auto [c, n] : pairs[j]) ranked.push_back({-n, c});
    std::sort(ranked.begin(), ranked.end());
    // Each follower set holds up to 32 of the most frequent successors; sorting by negated count
    // then byte breaks ties toward the lower byte.
    for (size_t k = 0; k < ranked.size() && k < 32; ++k) followers[j].push_back(ranked[k].second);
  }
  BitWriter out;
  // The sets are written from byte 255 down to 0, each as a 6-bit length and its 8-bit members.
  for (int j = 255; j >= 0; --j) {
    out.put(static_cast<uint32_t>(followers[j].size()), 6);
    for (uint8_t c : followers[j]) out.put(c, 8);
  }
  last = 0;
  for (char ch : mid) {
    uint8_t c = static_cast<uint8_t>(ch);
    const std::vector<uint8_t>& set = followers[last];
    // With an empty set the byte goes out in 8 bits with no flag; otherwise a 1 flag precedes a
    // literal and a 0 flag precedes an index.
    if (set.empty()) {
      out.put(c, 8);
    } else {
      auto at = std::find(set.begin(), set.end(), c);
      if (at == set.end()) {
        out.put(1, 1);
        out.put(c, 8);
      } else {
        // An index takes the fewest bits, at least one, that reach the set size: a set of 5 takes
        // 3 bits, a set of 1 one bit.
        int index_bits = 1;
        while ((size_t{1} << index_bits) < set.size()) ++index_bits;
        out.put(0, 1);
        out.put(static_cast<uint32_t>(at - set.begin()), index_bits);
      }
    }
    last = c;
  }
  return out.finish();
}

// Negative window bits give raw deflate without the zlib header and trailer, at level 9. The
// deflateBound buffer takes the whole output in one Z_FINISH call and is then cut to total_out.
std::string zip_deflate(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// For each member, writes a local header, the name and the packed data, and builds a central
// record from the same fields plus the local offset. With with_directory, the central directory
// and an end record with counts, size and offset follow.
std::string zip_archive(const std::vector<ZipTestMember>& members, bool with_directory) {
  std::string out, directory;
  for (const ZipTestMember& m : members) {
    uint32_t crc =
        static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(m.original.data()),
                                    static_cast<uInt>(m.original.size())));
    // One field block serves both the local and the central header, so they always agree.
    std::string fields;  // from the version needed to the extra field length
    put_le16(fields, 20);
    put_le16(fields, static_cast<uint32_t>(m.flags));
    put_le16(fields, static_cast<uint32_t>(m.method));
    put_le16(fields, 0x6000);  // time
    put_le16(fields, 0x1A21);  // date
    put_le32(fields, crc);
    put_le32(fields, static_cast<uint32_t>(m.packed.size()));
    put_le32(fields, static_cast<uint32_t>(m.original.size()));
    put_le16(fields, static_cast<uint32_t>(m.name.size()));
    put_le16(fields, 0);
    // The offset is where this member's local header starts, read before it is appended.
    uint32_t offset = static_cast<uint32_t>(out.size());
    out += std::string("PK\3\4", 4) + fields + m.name + m.packed;

    directory += std::string("PK\1\2", 4);
    put_le16(directory, 20);  // made by
    directory += fields;
    put_le16(directory, 0);  // comment length
    put_le16(directory, 0);  // disk
    put_le16(directory, 0);  // internal attributes
    put_le32(directory, 0);  // external attributes
    put_le32(directory, offset);
    directory += m.name;
  }
  if (!with_directory) return out;
  uint32_t directory_offset = static_cast<uint32_t>(out.size());
  out += directory + std::string("PK\5\6", 4);
  put_le16(out, 0);
  put_le16(out, 0);
  put_le16(out, static_cast<uint32_t>(members.size()));
  put_le16(out, static_cast<uint32_t>(members.size()));
  put_le32(out, static_cast<uint32_t>(directory.size()));
  put_le32(out, directory_offset);
  put_le16(out, 0);
  return out;
}

// The same size and seed always give the same text from a fixed linear congruential generator.
// Each step picks, by a draw out of 100: 2 a run of 3 to 302 of one symbol, 2 a run of 1 to 5 0x90
// bytes, 2 a random byte, 6 a line break, and the rest a word and a blank.
std::string sample_text(size_t size, unsigned seed) {
  static const char* const kWords[] = {
      "the",    "file",    "board",     "listing",    "archive", "member",  "door",   "modem",
      "upload", "sysop",   "node",      "baud",       "BBS",     "FIDONET", "ZMODEM", "ANSI",
      "game",   "utility", "shareware", "registered", "version", "1.0",     "2.11",   "(C)",
      "1993",   "new",     "fast",      "for",        "with",    "DOS",     "and",    "of"};
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  std::string text;
  uint32_t state = seed * 2654435761u + 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  while (text.size() < size) {
    uint32_t r = next() % 100;
    if (r < 2) {
      text.append(3 + next() % 300, "=-* "[next() % 4]);
    } else if (r < 4) {
      text.append(1 + next() % 5, '\x90');
    } else if (r < 6) {
      text.push_back(static_cast<char>(next() & 0xFF));
    } else if (r < 12) {
      text += "\r\n";
    } else {
      text += kWords[next() % kWordCount];
      text.push_back(' ');
    }
  }
  // The last piece can overshoot, so the text is cut to exactly size.
  text.resize(size);
  return text;
}

}  // namespace kobrix::test
