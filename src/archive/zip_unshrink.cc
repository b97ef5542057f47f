/*
 * Decodes ZIP shrinking, an LZW variant. Table holds each code as a prefix code plus one suffix
 * byte, with codes 0 to 255 as single bytes and 256 reserved for control. unshrink reads codes of
 * the current width, handles the two control sequences and expands each code to its string. For
 * every code after the first it adds one entry at the lowest free slot, which can lie below
 * earlier entries once a partial clear has freed slots.
 */
#include "archive/zip_unshrink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/archive_bits.h"

namespace kobrix {
namespace {

constexpr int kTableSize = 8192;
constexpr int kControl = 256;
constexpr int kFirstFree = 257;
constexpr int kNoCode = -1;

struct Table {
  // kNoCode in prefix ends a string; among codes in use, only the 256 single-byte codes carry it.
  std::vector<int16_t> prefix = std::vector<int16_t>(kTableSize, kNoCode);
  std::vector<uint8_t> suffix = std::vector<uint8_t>(kTableSize, 0);
  std::vector<bool> used = std::vector<bool>(kTableSize, false);
  int next_free = kFirstFree;

  Table() {
    for (int c = 0; c < 256; ++c) {
      suffix[c] = static_cast<uint8_t>(c);
      used[c] = true;
    }
    used[kControl] = true;
  }

  void find_next_free(int from) {
    // Scanning up from `from`, next_free reaches kTableSize when every remaining slot is used,
    // which stops further additions.
    next_free = from;
    while (next_free < kTableSize && used[next_free]) ++next_free;
  }

  // Frees every string that is no prefix of another one.
  void partial_clear() {
    std::vector<bool> is_prefix(kTableSize, false);
    for (int c = kFirstFree; c < kTableSize; ++c) {
      // Any used code's prefix is marked, including single-byte codes, but only codes from 257 up
      // are ever freed.
      if (used[c] && prefix[c] != kNoCode) is_prefix[prefix[c]] = true;
    }
    for (int c = kFirstFree; c < kTableSize; ++c) {
      if (used[c] && !is_prefix[c]) {
        used[c] = false;
        prefix[c] = kNoCode;
      }
    }
    find_next_free(kFirstFree);
  }

  // Appends the string of `code` (in use) to `text`, first byte first.
  void expand(int code, std::string& text) const {
    size_t start = text.size();
    // The walk stops after kTableSize bytes at most, so a chain of prefixes that never reaches a
    // single byte cannot run forever.
    while (code != kNoCode && text.size() - start < static_cast<size_t>(kTableSize)) {
      text.push_back(static_cast<char>(suffix[code]));
      code = prefix[code];
    }
    std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
  }
};

}  // namespace

bool unshrink(std::string_view data, size_t size, std::string& out) {
  Table table;
  LsbBitReader bits(data);
  // Codes start at 9 bits and grow only through an explicit 256, 1 sequence, up to 13; a 13-bit
  // value is always below kTableSize, so table indexing stays in range.
  int code_size = 9;
  int previous = kNoCode;
  std::string text;
  size_t written = 0;
  while (written < size) {
    uint32_t value;
    if (!bits.read(code_size, value)) return false;
    int code = static_cast<int>(value);
    if (code == kControl) {
      if (!bits.read(code_size, value)) return false;
      // A width raise at 13 bits, or any other value after 256, counts as damage.
      if (value == 1 && code_size < 13) {
        ++code_size;
      } else if (value == 2) {
        table.partial_clear();
      } else {
        return false;
      }
      // Control sequences produce no output and leave `previous` unchanged, so the next code still
      // extends the string before them.
      continue;
    }
    text.clear();
    if (table.used[code]) {
      table.expand(code, text);
    } else {
      // A code not yet in the table is the one being defined: the previous
      // string followed by its own first byte.
      if (previous == kNoCode) return false;
      table.expand(previous, text);
      text.push_back(text[0]);
    }
    // The new entry is the previous string followed by the first byte of this one: a previous "ab"
    // and a current "cd" add "abc".
    if (previous != kNoCode && table.next_free < kTableSize) {
      int added = table.next_free;
      table.prefix[added] = static_cast<int16_t>(previous);
      table.suffix[added] = static_cast<uint8_t>(text[0]);
      table.used[added] = true;
      table.find_next_free(added + 1);
    }
    // Any bytes of the last string that lie past `size` are dropped.
    size_t take = std::min(text.size(), size - written);
    out.append(text, 0, take);
    written += take;
    previous = code;
  }
  return true;
}

}  // namespace kobrix
