/*
 * Decodes ARC's LZW member formats into an ArcOutput, which receives each decoded byte and may
 * refuse it. uncrunch_old reads fixed 12-bit codes and rebuilds strings through OldStringTable,
 * whose codes are hash-chosen slots rather than insertion order. uncrunch and unsquash share
 * lzw_decode, where GroupedCodeReader supplies codes of growing width and is told the next free
 * code before every read. Each decoder stops with false as soon as a code cannot be resolved or
 * the output refuses a byte, and returns true when the input runs out.
 */
#include "archive/arc_crunch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/arc_output.h"

namespace kobrix {
namespace {

// --- Old crunching -----------------------------------------------------------

constexpr int kOldTableSize = 4096;
// Marks a root string; it can never be a real code because codes stay below 4096.
constexpr uint16_t kNoPrefix = 0xFFFF;

// String table of the old methods: each slot holds a (prefix code, byte) pair, and a code is
// simply the slot index the hash placed the string in.
class OldStringTable {
 public:
  explicit OldStringTable(OldCrunchHash hash) : hash_(hash), slots_(kOldTableSize) {
    // The 256 single-byte strings also go through the hash, so the code for byte c is wherever c
    // hashed to, not c itself.
    for (int c = 0; c < 256; ++c) add(kNoPrefix, static_cast<uint8_t>(c));
  }

  // Codes come from 12-bit reads, so `code` is always within the 4096 slots.
  bool used(int code) const { return slots_[code].used; }

  // Adds a string and returns its slot; -1 when the table is full.
  int add(uint16_t prefix, uint8_t byte) {
    // Once full, the table stops growing; the decoder only checks the result when it needs the new
    // slot.
    if (count_ == kOldTableSize) return -1;
    // Placement depends only on the (prefix, byte) pair and the slots already used, so it
    // reproduces exactly where the encoder put the string.
    int slot = free_slot(prefix, byte);
    slots_[slot] = Slot{true, 0, prefix, byte};
    ++count_;
    return slot;
  }

  // Appends the string of `code` to `text`, first byte first.
  bool expand(int code, std::string& text) const {
    size_t start = text.size();
    for (;;) {
      // The length cap stops a prefix cycle in damaged data from looping forever; reaching an
      // unused slot means the code was never defined.
      if (text.size() - start >= kOldTableSize || !slots_[code].used) return false;
      text.push_back(static_cast<char>(slots_[code].byte));
      if (slots_[code].prefix == kNoPrefix) break;
      code = slots_[code].prefix;
    }
    // The walk collects bytes from the last one back to the root, so the appended part is reversed
    // in place.
    std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
    return true;
  }

 private:
  struct Slot {
    bool used = false;
    uint16_t next = 0;  // next slot of the collision chain; 0 ends it
    uint16_t prefix = 0;
    uint8_t byte = 0;
  };

  // Sums prefix and byte, then either multiplies by a constant or squares the sum with bit 11
  // forced on and takes bits 6 to 17; both keep 12 bits, a valid slot.
  int hashed(uint16_t prefix, uint8_t byte) const {
    uint32_t sum = (static_cast<uint32_t>(prefix) + byte) & 0xFFFF;
    if (hash_ == OldCrunchHash::kMultiplicative) return static_cast<int>(sum * 15073 & 0x0FFF);
    uint32_t square = (sum | 0x0800) & 0xFFFF;
    square *= square;
    return static_cast<int>(square >> 6 & 0x0FFF);
  }

  // A free home slot is used directly; otherwise the string is linked onto the end of that slot's
  // collision chain.
  int free_slot(uint16_t prefix, uint8_t byte) {
    int slot = hashed(prefix, byte);
    if (!slots_[slot].used) return slot;
    // The step count bounds the walk in case the links ever form a loop.
    int steps = 0;
    while (slots_[slot].next != 0 && steps++ < kOldTableSize) slot = slots_[slot].next;
    // The search starts 101 slots past the chain's end and then moves one slot at a time, wrapping
    // at 4096; it ends because add refuses when all slots are used.
    int probe = (slot + 101) & 0x0FFF;
    while (slots_[probe].used) probe = (probe + 1) & 0x0FFF;
    slots_[slot].next = static_cast<uint16_t>(probe);
    return probe;
  }

  OldCrunchHash hash_;
  std::vector<Slot> slots_;
  int count_ = 0;
};

// --- Crunching and squashing ---------------------------------------------

constexpr int kClear = 256;
// 256 is the clear code, so the first string defined takes 257.
constexpr int kFirstFree = 257;
constexpr int kStartBits = 9;

// Hands out LSB-first codes from groups of `bits_` bytes; each group is read whole, so a change in
// width or a clear always starts on a group boundary.
class GroupedCodeReader {
 public:
  GroupedCodeReader(std::string_view data, int max_bits)
      : data_(data), max_bits_(max_bits), max_code_(max_code_for(kStartBits)) {}

  // Next code; false at the end of the data. `next_free` is the code the
  // table assigns next, which decides when the width grows.
  bool read(int next_free, int& code) {
    // A new group is fetched when a clear is pending, the current group has no whole code left, or
    // the next code the table assigns no longer fits the width.
    if (restart_ || offset_ >= size_ || next_free > max_code_) {
      // With 9 bits the highest code is 511, so once next_free reaches 512 the width becomes 10
      // and the rest of the old group is dropped.
      if (next_free > max_code_) max_code_ = max_code_for(++bits_);
      if (restart_) {
        bits_ = kStartBits;
        max_code_ = max_code_for(bits_);
        restart_ = false;
      }
      // The last group may be shorter than `bits_` bytes.
      size_t bytes = std::min(static_cast<size_t>(bits_), data_.size() - pos_);
      if (bytes == 0) return false;
      group_ = data_.substr(pos_, bytes);
      pos_ += bytes;
      offset_ = 0;
      // A group holds whole codes only; bits left over at the end are padding.
      size_ = bytes * 8 >= static_cast<size_t>(bits_) ? bytes * 8 - (bits_ - 1) : 0;
      // Example: a 9-bit group of 9 bytes gives 72 - 8 = 64 start offsets, that is 0, 9, ..., 63,
      // which is eight codes; a 2-byte tail gives one code.
      if (size_ == 0) return false;
    }
    uint32_t value = 0;
    for (int i = 0; i < bits_; ++i) {
      size_t at = offset_ + i;
      value |= ((static_cast<uint8_t>(group_[at / 8]) >> (at % 8)) & 1u) << i;
    }
    offset_ += bits_;
    code = static_cast<int>(value);
    return true;
  }

  // After the clear code the next code starts a new group at 9 bits.
  void restart() { restart_ = true; }

 private:
  // At the top width the limit is the table size itself, which next_free never exceeds, so the
  // width stops growing there.
  int max_code_for(int bits) const { return bits >= max_bits_ ? 1 << max_bits_ : (1 << bits) - 1; }

  std::string_view data_;
  size_t pos_ = 0;
  int max_bits_;
  int bits_ = kStartBits;
  int max_code_;
  bool restart_ = false;
  std::string_view group_;
  size_t offset_ = 0;
  size_t size_ = 0;
};

// Classic LZW with prefix and suffix arrays; strings are built backwards into `text` and written
// out in reverse.
bool lzw_decode(std::string_view data, int max_bits, ArcOutput& output) {
  const int table_size = 1 << max_bits;
  std::vector<uint16_t> prefix(table_size, 0);
  std::vector<uint8_t> suffix(table_size, 0);
  for (int c = 0; c < 256; ++c) suffix[c] = static_cast<uint8_t>(c);
  GroupedCodeReader codes(data, max_bits);
  int next_free = kFirstFree;

  int old_code;
  // Empty input decodes to nothing and counts as success.
  if (!codes.read(next_free, old_code)) return true;
  // The first code has no predecessor, so it must be a literal byte.
  if (old_code >= 256) return false;
  uint8_t first = static_cast<uint8_t>(old_code);
  if (!output.put(first)) return false;

  std::string text;
  int code;
  while (codes.read(next_free, code)) {
    if (code == kClear) {
      // The entry made from the next code lands on 256 and is never used.
      next_free = kClear;
      codes.restart();
      if (!codes.read(next_free, code)) break;
    }
    int incoming = code;
    text.clear();
    // A code equal to next_free is the string being defined right now: the previous string plus
    // its own first byte; anything higher is damaged.
    if (code >= next_free) {
      if (code > next_free) return false;
      text.push_back(static_cast<char>(first));
      code = old_code;
    }
    while (code >= 256) {
      // A string can't be longer than the table, so the cap cuts off prefix cycles from damaged
      // codes.
      if (text.size() >= static_cast<size_t>(table_size)) return false;
      text.push_back(static_cast<char>(suffix[code]));
      code = prefix[code];
    }
    first = static_cast<uint8_t>(code);
    text.push_back(static_cast<char>(first));
    // Writes the backwards-built string from its last element, which is the string's first byte.
    for (size_t i = text.size(); i-- > 0;) {
      if (!output.put(static_cast<uint8_t>(text[i]))) return false;
    }
    // A full table keeps decoding with the entries it has and adds no more.
    if (next_free < table_size) {
      prefix[next_free] = static_cast<uint16_t>(old_code);
      suffix[next_free] = first;
      ++next_free;
    }
    // The new entry's prefix must be the code as read, not the value the expansion loop left in
    // `code`.
    old_code = incoming;
  }
  return true;
}

}  // namespace

// In next_code, `high_half` selects between the two codes packed into three bytes; bytes 0x12 0x34
// 0x56 give 0x123, then 0x456, with the middle byte's low nibble saved in between.
bool uncrunch_old(std::string_view data, OldCrunchHash hash, bool runs, size_t limit,
                  std::string& out) {
  OldStringTable table(hash);
  ArcOutput output(out, limit, runs);
  size_t pos = 0;
  bool high_half = true;
  uint8_t low_nibble = 0;
  // Two 12-bit codes in three bytes, high bits first.
  auto next_code = [&](int& code) {
    if (high_half) {
      if (data.size() - pos < 2) return false;
      uint8_t a = static_cast<uint8_t>(data[pos]), b = static_cast<uint8_t>(data[pos + 1]);
      code = a << 4 | b >> 4;
      low_nibble = b & 0x0F;
      pos += 2;
    } else {
      if (pos >= data.size()) return false;
      code = low_nibble << 8 | static_cast<uint8_t>(data[pos++]);
    }
    high_half = !high_half;
    return true;
  };

  std::string text;
  int old_code;
  // Empty input decodes to nothing and counts as success.
  if (!next_code(old_code)) return true;
  if (!table.expand(old_code, text)) return false;
  for (char c : text) {
    if (!output.put(static_cast<uint8_t>(c))) return false;
  }
  int code;
  while (next_code(code)) {
    // In the old scheme the only code that can be undefined is the one the next add assigns.
    bool known = table.used(code);
    text.clear();
    if (known) {
      if (!table.expand(code, text)) return false;
    } else {
      // The string about to be defined: the previous one and its first byte.
      if (!table.expand(old_code, text)) return false;
      text.push_back(text[0]);
    }
    int added = table.add(static_cast<uint16_t>(old_code), static_cast<uint8_t>(text[0]));
    // An undefined code must come out as the very slot the new string was hashed into, or the
    // stream does not match the table.
    if (!known && added != code) return false;
    for (char c : text) {
      if (!output.put(static_cast<uint8_t>(c))) return false;
    }
    old_code = code;
  }
  return true;
}

bool uncrunch(std::string_view data, size_t limit, std::string& out) {
  constexpr int kCrunchBits = 12;
  // The leading byte has to give 12 as the largest width; it is not part of the codes.
  if (data.empty() || static_cast<uint8_t>(data[0]) != kCrunchBits) return false;
  ArcOutput output(out, limit, true);
  return lzw_decode(data.substr(1), kCrunchBits, output);
}

bool unsquash(std::string_view data, size_t limit, std::string& out) {
  ArcOutput output(out, limit, false);
  // Method 9 has no width byte: it is fixed at 13 bits, and its output is not run-length packed.
  return lzw_decode(data, 13, output);
}

}  // namespace kobrix
