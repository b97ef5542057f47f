// The archive member listing: the input's first byte chooses the format
// (ZIP or ARC-style) and the pattern, the rest is the archive. The listing
// runs over the bytes and, through the file layer, over the archive as a
// file of an in-memory drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "fuzz_input.h"
#include "testing/archive_member_names.h"
#include "testing/fake_file_system.h"

using namespace kobrix;

namespace {
const char* const kPatterns[] = {"*.*", "FILE_ID.DIZ", "*.DIZ", "???????.*"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool zip = data[0] & 1;
  const char* pattern = kPatterns[(data[0] >> 1) % 4];
  std::string_view archive = fuzz::as_text(data + 1, size - 1);

  std::vector<std::string> names =
      list_archive_members(archive, zip ? ArchiveFormat::kZip : ArchiveFormat::kArcStyle, pattern);

  FakeFileSystem fs;
  const std::string path = zip ? "C:\\FILES\\GAME.ZIP" : "C:\\FILES\\GAME.ARC";
  fs.add_file(path, std::string(archive));
  ArchiveListing listing(fs);
  size_t count = 0;
  for (int status = listing.open(path, pattern); status == kOk; status = listing.next()) ++count;
  listing.close();
  if (count != names.size()) std::abort();
  return 0;
}
