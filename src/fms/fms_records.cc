/*
 * Builds .SRT and .EXT records (line text, zero-padded count and pointer fields, CR LF) and reads
 * them back. field_number reads an all-digit field of up to 9 digits directly and hands any other
 * text to text_to_number, clamping the result to the uint32 range.
 */
#include "fms/fms_records.h"

#include <algorithm>

#include "platform/text.h"

namespace kobrix {

std::string zero_padded(uint64_t n, size_t width) {
  std::string digits(width, '0');
  // Fills from the right and stops when n runs out, which leaves leading zeros, or when the width
  // is used up, which drops the higher digits: 1234567 at width 6 gives "234567".
  for (size_t i = width; i > 0 && n > 0; --i, n /= 10)
    digits[i - 1] = static_cast<char>('0' + n % 10);
  return digits;
}

uint32_t field_number(std::string_view field) {
  // Digits only, as the fields mostly hold, read as they stand.
  if (!field.empty() && field.size() <= 9 &&
      field.find_first_not_of("0123456789") == std::string_view::npos) {
    uint32_t n = 0;
    for (char c : field) n = n * 10 + static_cast<uint32_t>(c - '0');
    return n;
  }
  double v = text_to_number(field);
  // Written as !(v > 0) so that zero, negative values and NaN all give 0.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(round_half_even(v));
}

std::string make_srt_record(std::string_view line, uint32_t count, uint32_t pointer) {
  std::string record;
  record.reserve(line.size() + kCountWidth + kPointerWidth + 2);
  record += line;
  record += zero_padded(count, kCountWidth);
  record += zero_padded(pointer, kPointerWidth);
  record += "\r\n";
  return record;
}

std::string make_ext_record(std::string_view line, uint32_t pointer) {
  std::string record;
  record.reserve(line.size() + kPointerWidth + 2);
  record += line;
  record += zero_padded(pointer, kPointerWidth);
  record += "\r\n";
  return record;
}

SrtFields read_srt_record(std::string_view record, size_t line_length) {
  SrtFields f;
  // A record shorter than L gives a shorter line, with count and pointer left at 0.
  f.line = record.substr(0, std::min(line_length, record.size()));
  if (record.size() > line_length) {
    std::string_view rest = record.substr(line_length);
    f.count = field_number(rest.substr(0, kCountWidth));
    // The pointer is read only when something follows the count field.
    if (rest.size() > kCountWidth)
      f.pointer = field_number(rest.substr(kCountWidth, kPointerWidth));
  }
  return f;
}

}  // namespace kobrix
