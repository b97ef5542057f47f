// The working files of an FMS file: the .SRT copy (one record per main line
// of the old file), the .EXT file (the extended lines of its entries) and the
// merged-entry file. L is the old file's line length; fields are 1-based
// columns as the records are read as text lines.
//
// .SRT record, L + 12 bytes:
//   1..L        the main line
//   L+1..L+4    extended-line count, 4 digits, zero-padded
//   L+5..L+10   extension pointer: the .EXT record that holds the entry's
//               copy of its main line, 6 digits, zero-padded
//   L+11, L+12  CR LF
// An entry without extended lines has the count 0000; its pointer is then
// not used. The merged-entry file has the same layout.
//
// .EXT record, L + 8 bytes, numbered from 1 for each FMS file:
//   1..L        a main line (the head of a block) or an extended line
//   L+1..L+6    the record's own number for a head, 000000 for a line
//   L+7, L+8    CR LF
// A block is a head followed by the entry's extended lines in reading order
// (the first line of the description first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kobrix {

// Lines an entry can carry (pending extended lines, lines of a description
// file, lines handed to the new file); further lines are dropped.
inline constexpr size_t kMaxEntryLines = 199;

inline constexpr size_t kCountWidth = 4;
inline constexpr size_t kPointerWidth = 6;

// Record lengths for line length L.
inline size_t srt_record_length(size_t line_length) {
  return line_length + 12;
}
inline size_t ext_record_length(size_t line_length) {
  return line_length + 8;
}

// `n` as `width` digits with leading zeros; only the lowest `width` digits
// of a larger number fit.
std::string zero_padded(uint64_t n, size_t width);

// A number field read as a number: its digits from the start (blanks ignored);
// a field that does not begin with a number reads as 0.
uint32_t field_number(std::string_view field);

// .SRT / merged-entry record from a main line (exactly L characters).
std::string make_srt_record(std::string_view line, uint32_t count, uint32_t pointer);
// .EXT head (pointer = its own record number) or line (pointer 0).
std::string make_ext_record(std::string_view line, uint32_t pointer);

// Views into a .SRT / merged-entry record read as a line or a record.
struct SrtFields {
  std::string_view line;  // the main line, L characters
  uint32_t count = 0;
  uint32_t pointer = 0;
};
SrtFields read_srt_record(std::string_view record, size_t line_length);

}  // namespace kobrix
