// The listing and extraction of LZH archives, from memory.
#include "archive/library_formats.h"
#include "further_formats_fuzzer.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::list_and_extract(data, size, list_lzh_members, extract_lzh_member);
}
