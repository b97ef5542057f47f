// The listing and extraction of ZOO archives, from memory.
#include "archive/zoo_extract.h"
#include "further_formats_fuzzer.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::list_and_extract(data, size, list_zoo_members, extract_zoo_member);
}
