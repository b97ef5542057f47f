// What the fuzz targets share: taking a fuzz input apart into the files and
// settings a target feeds to the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobrix::fuzz {

// Parts of an input that holds several files are separated by this line.
inline constexpr std::string_view kPartSeparator = "\n%%\n";

// The input as text.
inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at each separator into at most `max_parts` parts (the last
// part takes the rest); missing parts are empty.
inline std::vector<std::string> split_parts(std::string_view input, size_t max_parts) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < max_parts) {
    size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.emplace_back(input);
  parts.resize(max_parts);
  return parts;
}

// The parts joined again (for the seed generator).
inline std::string join_parts(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

// The first line of `input` (without its LF), taken off `input`.
inline std::string_view take_line(std::string_view& input) {
  size_t end = input.find('\n');
  std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace kobrix::fuzz
