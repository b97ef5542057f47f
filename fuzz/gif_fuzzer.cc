// The GIF reader: the input is the head of a picture file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "archive/gif_info.h"
#include "fuzz_input.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<GifInfo> info = read_gif_info(fuzz::as_text(data, size));
  if (info) {
    std::string text = dimension_text(*info);
    if (text.empty() || text.front() != '(' || text.back() != ' ') std::abort();
  }
  return 0;
}
