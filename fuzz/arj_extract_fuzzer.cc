// The listing and extraction of ARJ archives, from memory.
#include "archive/arj_extract.h"
#include "further_formats_fuzzer.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::list_and_extract(data, size, list_arj_members, extract_arj_member);
}
