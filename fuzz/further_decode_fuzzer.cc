// The decoders of the further formats on raw data: the first byte chooses
// the coding (lh5, ARJ's LZH methods, ARJ's method 4, ZOO's LZW), the next
// two the size asked for, the rest is the compressed data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/lzh_decode.h"
#include "archive/zoo_extract.h"
#include "fuzz_input.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t wanted = static_cast<size_t>(data[1]) << 8 | data[2];
  std::string_view packed = fuzz::as_text(data + 3, size - 3);
  std::string out;
  bool ok = false;
  switch (data[0] % 4) {
    case 0:
      ok = lzh_decode(packed, kLh5Coding, wanted, out);
      break;
    case 1:
      ok = lzh_decode(packed, kArjCoding, wanted, out);
      break;
    case 2:
      ok = arj_fast_decode(packed, wanted, out);
      break;
    default:
      ok = zoo_lzw_decode(packed, wanted, out);
      break;
  }
  if (ok && out.size() != wanted) std::abort();
  return 0;
}
