// Description files and the re-wrap: the input's first byte gives the wrap
// width, the rest are the lines of a description file. The lines go through
// DescriptionFile (cleaning, joining, re-wrap) and, as they are, straight
// through the re-wrap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fms/description_file.h"
#include "fms/fms_records.h"
#include "fms/rewrap.h"
#include "fuzz_input.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int width = static_cast<int>(data[0]) - 8;  // below 1 too
  std::string_view input = fuzz::as_text(data + 1, size - 1);

  DescriptionFile description(width);
  std::vector<std::string> lines;
  while (!input.empty()) {
    std::string_view line = fuzz::take_line(input);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    description.add_line(line);
    if (lines.size() < kMaxEntryLines) lines.emplace_back(line);
  }
  if (description.finish().size() > kMaxEntryLines) std::abort();

  rewrap(lines, width);
  if (lines.size() > kMaxEntryLines) std::abort();
  (void)quote_end(lines.empty() ? std::string_view() : std::string_view(lines.front()));
  return 0;
}
